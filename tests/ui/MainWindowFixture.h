#pragma once

#include "support/FakeMessageBoxes.h"
#include "ui/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Lets the events a step queued (focus changes, deferred slots) run.
inline void Settle() {
  for (int i = 0; i < 3; ++i)
    QCoreApplication::processEvents();
}

// A shortcut key pressed with the focus where it is.
inline void Press(const QKeySequence &key) {
  QTest::keySequence(QApplication::focusWidget(), key);
  Settle();
}

// Gives the field the focus as a click would and types `text` over what it holds.
inline void TypeInto(QLineEdit *field, const QString &text) {
  field->setFocus(Qt::MouseFocusReason);
  Settle();
  field->selectAll();
  QTest::keyClicks(field, text);
  Settle();
}

// A main window on a preferences store of its own (a temporary folder), with recorded message
// boxes, injected ports and dialogs, and help pages that are recorded instead of opened.
class MainWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(PreferencesDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, PreferencesDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, PreferencesDir.path());
    Options.Ports = QStringList{"COM1", "COM3"};
    Options.HelpFolder = HelpDir.path();
    Options.HelpOpener = [this](const QUrl &url) {
      OpenedHelp.push_back(url);
      return true;
    };
    Options.AskSavePath = [this](QWidget *, const QString &previous) {
      SaveDialogPrevious.push_back(previous);
      ++SaveDialogShown;
      return SavePathAnswer;
    };
    Options.AskOpenPath = [this](QWidget *) {
      ++OpenDialogShown;
      return OpenPathAnswer;
    };
    // A Send goes on as reviewed; a test of the review itself clears this and meets the dialog.
    Options.ReviewSend = [this](QWidget *, const ILinkHost::TSendReview &review) {
      ++ReviewsShown;
      return ILinkHost::TReviewAnswer{true, review.Options.OverwriteDecoderChanges, false};
    };
  }

  // The store as the program sees it.
  static std::unique_ptr<QSettings> Preferences() { return std::make_unique<QSettings>("Varto", "KEBQOR"); }
  static void SavePreference(const QString &name, const QVariant &value) {
    QSettings settings("Varto", "KEBQOR");
    settings.setValue(name, value);
    settings.sync();
  }

  TMain &Start() {
    Main = std::make_unique<TMain>(Options);
    return *Main;
  }

  // Started, shown and active, for tests that type and click.
  TMain &StartShown() {
    TMain &main = Start();
    main.show();
    QApplication::setActiveWindow(&main);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    return main;
  }

  QString TempPath(const QString &name) const { return QDir(FilesDir.path()).filePath(name); }

  QTemporaryDir PreferencesDir;
  QTemporaryDir HelpDir;
  QTemporaryDir FilesDir;
  TFakeMessageBoxes Boxes;
  TMainOptions Options;
  int ReviewsShown = 0;
  std::unique_ptr<TMain> Main;

  std::vector<QUrl> OpenedHelp;
  QString SavePathAnswer;
  QString OpenPathAnswer;
  std::vector<QString> SaveDialogPrevious;
  int SaveDialogShown = 0;
  int OpenDialogShown = 0;
};
