#pragma once

#include "model/DecoderConfiguration.h"
#include "ui/EditingState.h"

#include <QObject>

#include <memory>
#include <vector>

class QGroupBox;
class QWidget;

// The settings panel: identity controls and management code (placed on the form panel), the
// "&Output Settings" and "Series &3 Options" group contents, and the type and series reaction.
// What the reaction means outside the panel (buttons, menu items, the grid) is up to those
// that listen to DecoderTypeSeriesChanged.
class TSettingsPanel : public QObject {
  Q_OBJECT
public:
  TSettingsPanel(QWidget *formPanel, QGroupBox *outputSettingsGroupBox, QGroupBox *series3GroupBox,
                 TDecoderConfiguration &config, TEditingState &state, QObject *parent = nullptr);
  ~TSettingsPanel() override;

  // The reaction to a change of type, series or Series 2 compatibility. Only a change from the
  // series list clears the revision.
  void DecoderTypeSeriesChange(bool fromSeriesList);
  // Every control shows the model's value again (after Get, a file load, identification).
  void ShowModel();
  // Runs the exit check of a focused panel control (time field, management code); false when
  // it refused.
  bool RunExitCheck(QWidget *focused);
  // Whether a control is one whose exit check a menu heading runs first: the management code
  // and the output settings' controls.
  bool HasExitCheck(const QWidget *control) const;
  // Whether a control is the management code holding a code its exit check would take.
  bool HoldsAcceptableCode(const QWidget *control) const;

  // Decoder type, series and management code, in Tab order.
  std::vector<QWidget *> IdentityControls() const;
  // The controls Shift+Tab out of the grid's first row may go to, nearest first: the first
  // that can take the focus, else the last.
  std::vector<QWidget *> ControlsBeforeCodes() const;

signals:
  // The type and series reaction has run: the model holds the decoder's type, series and
  // Series 2 compatibility, with the user count that follows from them.
  void DecoderTypeSeriesChanged();

  // The management code's exit check refused its code: "The management code" and the rule it
  // breaks.
  void CodeRefused(const QString &field, const QString &rule);
  // The user stored a value into the model (identity, a setting, the management code).
  void ModelChanged();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  struct TImpl;
  std::unique_ptr<TImpl> Impl_;
};
