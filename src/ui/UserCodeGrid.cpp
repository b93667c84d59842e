#include "ui/UserCodeGrid.h"

#include "model/CodeRules.h"
#include "model/KeypadCodeDoors.h"
#include "model/SettingsTable.h"
#include "ui/CodeEditing.h"
#include "ui/MessageBoxes.h"
#include "ui/WidgetHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <array>

namespace {

constexpr int RowCount = 15;
constexpr int LastRow = RowCount - 1;
constexpr int RowHeight = 24;
constexpr int OutputCount = 2;

QPushButton *MakeTabCatcher(QWidget *parent, const QString &name, const QString &caption, int left, int top) {
  auto *button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setGeometry(left, top, 1, 1);
  button->setFocusPolicy(Qt::TabFocus);
  button->hide();
  return button;
}

// What a code field's exit check made of its code.
enum class TCheck { Accepted, Invalid, Duplicate };

} // namespace

struct TUserCodeGrid::TImpl {
  TImpl(TUserCodeGrid &owner, QGroupBox *box, TDecoderConfiguration &config, TEditingState &state);

  TUserCodeGrid &Owner;
  QGroupBox *Box;
  TDecoderConfiguration &Config;
  TEditingState &State;

  QPushButton *BackwardTabButton = nullptr;
  QPushButton *ForwardTabButton = nullptr;
  std::array<QLabel *, RowCount> UserLabel{};
  std::array<QLineEdit *, RowCount> CodeEdit{};
  std::array<std::array<QComboBox *, RowCount>, OutputCount> OPUser{};
  // The user each row's code field and mode lists store into.
  std::array<int, RowCount> CodeTag{};
  std::array<std::array<int, RowCount>, OutputCount> OPTag{};
  QLabel *CodeLabel = nullptr;
  std::array<QLabel *, OutputCount> CodesDoorLabel{};
  QScrollBar *CodesScrollBar = nullptr;
  std::array<QMenu *, OutputCount> OutputPopupMenu{};
  TGridNeighbours Neighbours;

  bool Refreshing = false;
  bool ChangeRuleOff = false;
  // A scroll event is being handled (its message may be up): further ones are held back.
  bool Scrolling = false;
  // The bar is being let go of by the window itself, not by the user's release.
  bool LettingGo = false;
  int WheelRemainder = 0; // eighths of a degree not yet turned into a step

  void CreateRows();
  void CreateOthers();
  void CreatePopupMenu(int output);

  // The window's focused control, also while another window (a message box, or none at all)
  // is active: the field being edited stays the one the bar and wheel act for.
  QWidget *FocusedControl() const { return Box->window()->focusWidget(); }
  int Position() const { return CodesScrollBar->value(); }
  int Minimum() const { return CodesScrollBar->minimum(); }
  int Maximum() const { return CodesScrollBar->maximum(); }
  TUserCode &User(int user) { return Config.UserCodes[std::clamp(user, 0, MaxUsers - 1)]; }

  int CodeRow(const QObject *object) const;
  // Output 0 or 1 and the row of a mode list, or {-1, -1}.
  std::pair<int, int> ModeList(const QObject *object) const;

  void Refresh();
  void ShowModes(int output);
  void CodeEditChange(int row);
  TCheck UserCodeEditExit(int row, bool focusLeaving);
  void Refuse(int row, bool focusLeaving, const std::string &rule, const std::string &message);
  void StoreMode(int output, int row);

  bool CodeEditKeyDown(int row, const QKeyEvent &event);
  bool CodeEditKeyUp(int row, const QKeyEvent &event);
  void PageKey(int row, int delta, bool toEnd);
  void LineKey(int row, int delta);
  void EditEnter(int row, const QFocusEvent &event);

  void CodesScrollBarScroll(int action);
  bool HoldScrollForDuplicate(int row);
  void LetGoOfBar();
  void ThumbReleased();
  void WheelScroll(QWheelEvent &event);
  void Carry(int row, const QString &text, int selStart, int selLength);
  void CarryAllSelected(int row, const QString &text) { Carry(row, text, 0, int(text.size())); }
  // Moves the bar at once; a move that changes nothing cancels what was to be carried.
  void MoveTo(int position);

  void ForwardTabButtonEnter();
  void BackwardTabButtonEnter();
  void FocusChanged(QWidget *now);

  bool HandleEvent(QObject *watched, QEvent *event);
};

TUserCodeGrid::TImpl::TImpl(TUserCodeGrid &owner, QGroupBox *box, TDecoderConfiguration &config,
                            TEditingState &state)
    : Owner(owner), Box(box), Config(config), State(state) {
  // Creation order is the tab order: the backward catcher, the rows, the forward catcher.
  BackwardTabButton = MakeTabCatcher(Box, QStringLiteral("BackwardTabButton"), QStringLiteral("Bwd"), 72, 44);
  CreateRows();
  ForwardTabButton = MakeTabCatcher(Box, QStringLiteral("ForwardTabButton"), QStringLiteral("Fwd"), 256, 253);
  CreateOthers();
  CreatePopupMenu(0);
  CreatePopupMenu(1);
  // The wheel over the rows and the bar. Last: no child may arrive in the box once the grid
  // filters its events, before the grid is complete.
  CodesScrollBar->installEventFilter(&Owner);
  Box->installEventFilter(&Owner);
}

void TUserCodeGrid::TImpl::CreateRows() {
  for (int row = 0; row < RowCount; ++row) {
    const int y = RowHeight * row;
    const QString suffix = TwoDigits(row);
    UserLabel[row] = MakeLabel(Box, QStringLiteral("UserLabel") + suffix, QString(), QPoint(8, 30 + y));

    auto *edit = new QLineEdit(Box);
    edit->setObjectName(QStringLiteral("CodeEdit") + suffix);
    edit->setGeometry(56, 28 + y, 65, 21);
    edit->setMaxLength(MaxCodeLength);
    DropBlankEnds(*edit); // before the filter, which would see the validator arrive
    edit->installEventFilter(&Owner);
    CodeEdit[row] = edit;
    if (row == 0 || row == 10)
      QObject::connect(edit, &QLineEdit::textChanged, &Owner, [this, row] { CodeEditChange(row); });

    for (int output = 0; output < OutputCount; ++output) {
      auto *list = new QComboBox(Box);
      list->setObjectName(QStringLiteral("OP%1User").arg(output + 1) + suffix);
      list->setGeometry(output == 0 ? 128 : 216, 28 + y, 81, 21);
      for (const std::string_view entry : OutputModeTexts)
        list->addItem(Latin1Text(entry));
      IgnoreWheelUnlessFocused(*list);
      list->installEventFilter(&Owner);
      // A mode chosen in the list is stored at once as well, so that no command run without
      // leaving the list (a shortcut key) misses it.
      QObject::connect(list, &QComboBox::activated, &Owner, [this, output, row] { StoreMode(output, row); });
      OPUser[output][row] = list;
    }
  }
}

void TUserCodeGrid::TImpl::CreateOthers() {
  CodeLabel = MakeLabel(Box, QStringLiteral("CodeLabel"), QStringLiteral("User Code"), QPoint(64, 10));
  CodesDoorLabel[0] =
      MakeLabel(Box, QStringLiteral("CodesDoor1Label"), QStringLiteral("Door 1"), QPoint(144, 10));
  CodesDoorLabel[1] =
      MakeLabel(Box, QStringLiteral("CodesDoor2Label"), QStringLiteral("Door 2"), QPoint(232, 9));
  for (QLabel *label : CodesDoorLabel)
    label->installEventFilter(&Owner);

  CodesScrollBar = new QScrollBar(Qt::Vertical, Box);
  CodesScrollBar->setObjectName(QStringLiteral("CodesScrollBar"));
  CodesScrollBar->setGeometry(303, 24, 16, 367);
  CodesScrollBar->setFocusPolicy(Qt::NoFocus);
  CodesScrollBar->setRange(0, Config.UserCount() - RowCount);
  CodesScrollBar->setSingleStep(1);
  CodesScrollBar->setPageStep(RowCount);
  // Its own menu ("Scroll here", "Top", ...) would move the rows past the exit checks.
  CodesScrollBar->setContextMenuPolicy(Qt::NoContextMenu);
  QObject::connect(CodesScrollBar, &QScrollBar::actionTriggered, &Owner,
                   [this](int action) { CodesScrollBarScroll(action); });
  QObject::connect(CodesScrollBar, &QScrollBar::sliderReleased, &Owner, [this] { ThumbReleased(); });
  QObject::connect(CodesScrollBar, &QScrollBar::valueChanged, &Owner, [this] { Refresh(); });

  BackwardTabButton->installEventFilter(&Owner);
  ForwardTabButton->installEventFilter(&Owner);
  QObject::connect(qApp, &QApplication::focusChanged, &Owner,
                   [this](QWidget *, QWidget *now) { FocusChanged(now); });
}

void TUserCodeGrid::TImpl::CreatePopupMenu(int output) {
  auto *menu = new QMenu(Box);
  menu->setObjectName(QStringLiteral("Output%1PopupMenu").arg(output + 1));
  for (const std::string_view entry : OutputModeTexts) {
    QAction *item = menu->addAction(QStringLiteral("Set all to ") + Latin1Text(entry));
    QObject::connect(item, &QAction::triggered, &Owner, [this, output, item] {
      Owner.SetAllOutputModes(output + 1, ModeFromCaption(item->text()));
    });
  }
  OutputPopupMenu[output] = menu;
}

int TUserCodeGrid::TImpl::CodeRow(const QObject *object) const {
  const auto found = std::find(CodeEdit.begin(), CodeEdit.end(), object);
  return found == CodeEdit.end() ? -1 : int(found - CodeEdit.begin());
}

std::pair<int, int> TUserCodeGrid::TImpl::ModeList(const QObject *object) const {
  for (int output = 0; output < OutputCount; ++output) {
    const auto &lists = OPUser[output];
    const auto found = std::find(lists.begin(), lists.end(), object);
    if (found != lists.end())
      return {output, int(found - lists.begin())};
  }
  return {-1, -1};
}

void TUserCodeGrid::TImpl::Refresh() {
  Refreshing = true;
  const int p = Position();
  for (int row = 0; row < RowCount; ++row) {
    const int user = p + row;
    const QString number = ThreeDigits(user);
    UserLabel[row]->setText(QStringLiteral("User ") + number);
    UserLabel[row]->adjustSize();
    CodeTag[row] = user;
    CodeEdit[row]->setText(TextFromCode(User(user).Code));
    const std::string &name = User(user).Name;
    CodeEdit[row]->setStatusTip(QStringLiteral("Code for User ") + number +
                                (name.empty() ? QString() : QStringLiteral(" - ") + Utf8Text(name)));
    // The rows show another user after every scroll: a screen reader names the user shown.
    SetAccessibleText(CodeEdit[row], QStringLiteral("Code for User ") + number, CodeEdit[row]->statusTip());
    for (int output = 0; output < OutputCount; ++output)
      SetAccessibleText(OPUser[output][row],
                        QStringLiteral("Door %1 mode for User ").arg(output + 1) + number,
                        OPUser[output][row]->statusTip());
  }
  ShowModes(0);
  ShowModes(1);

  if (auto *focused = qobject_cast<QLineEdit *>(FocusedControl()); CodeRow(focused) >= 0)
    focused->selectAll();

  if (State.PendingFocus) {
    QWidget *target = State.PendingFocus;
    State.PendingFocus = nullptr;
    target->setFocus(Qt::OtherFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(target); CodeRow(edit) >= 0) {
      edit->setText(State.CarriedText);
      SetSelection(*edit, State.CarriedSelStart, State.CarriedSelLength);
    }
  }
  Refreshing = false;
}

void TUserCodeGrid::TImpl::ShowModes(int output) {
  const int p = Position();
  for (int row = 0; row < RowCount; ++row) {
    const int user = p + row;
    const TUserCode &code = User(user);
    OPTag[output][row] = user;
    OPUser[output][row]->setCurrentIndex(output == 0 ? code.Output1Mode : code.Output2Mode);
    OPUser[output][row]->setStatusTip(QStringLiteral("Output %1 mode for User ").arg(output + 1) +
                                      ThreeDigits(user));
  }
}

void TUserCodeGrid::TImpl::CodeEditChange(int row) {
  if (ChangeRuleOff)
    return;
  QLineEdit &edit = *CodeEdit[row];
  if (IsCodeText(edit.text())) {
    // The refresh sets every row; what a refused change goes back to is the edited field's
    // own text, not the last row the refresh set.
    if (!Refreshing || FocusedControl() == &edit)
      SaveAccepted(edit, State);
    return;
  }
  ChangeRuleOff = true;
  RestoreAccepted(edit, State);
  ChangeRuleOff = false;
}

TCheck TUserCodeGrid::TImpl::UserCodeEditExit(int row, bool focusLeaving) {
  QLineEdit &edit = *CodeEdit[row];
  const std::string code = CodeFromText(edit.text());
  if (!IsValidCode(code)) {
    Refuse(row, focusLeaving, BrokenCodeRule(code), {});
    return TCheck::Invalid;
  }
  if (const TDuplicateCheck clash = Config.CheckUserCode(CodeTag[row], code)) {
    Refuse(row, focusLeaving, BrokenDuplicateRule(clash), clash.Message());
    return TCheck::Duplicate;
  }
  const int user = CodeTag[row];
  if (User(user).Code != code) {
    const bool wasBlank = User(user).IsBlank();
    User(user).Code = code;
    // A code typed into a blank user opens what the keypad would give it, shown at once.
    if (wasBlank && OpenDoorsOfNewCode(Config, user)) {
      ShowModes(0);
      ShowModes(1);
    }
    emit Owner.ModelChanged();
  }
  return TCheck::Accepted;
}

void TUserCodeGrid::TImpl::Refuse(int row, bool focusLeaving, const std::string &rule,
                                  const std::string &message) {
  QLineEdit &edit = *CodeEdit[row];
  // Set before the signal, so that its receiver knows which field refused.
  State.RefusedField = &edit;
  emit Owner.CodeRefused(QStringLiteral("User %1's code").arg(ThreeDigits(CodeTag[row])),
                         QString::fromStdString(rule));
  // While the message is up no other field may run its own check.
  if (!message.empty())
    MessageBoxes().Error(Box->window(), QString::fromStdString(message),
                         QString::fromLatin1(CodeErrorCaption));
  if (focusLeaving) {
    KeepFocus(&edit, State);
    return;
  }
  State.RefusedField = nullptr;
  if (!edit.hasFocus())
    edit.setFocus(Qt::OtherFocusReason);
}

void TUserCodeGrid::TImpl::StoreMode(int output, int row) {
  const int index = OPUser[output][row]->currentIndex();
  if (index < omDisabled || index > omToggle)
    return;
  TUserCode &user = User(OPTag[output][row]);
  TOutputMode &mode = output == 0 ? user.Output1Mode : user.Output2Mode;
  if (mode == static_cast<TOutputMode>(index))
    return;
  mode = static_cast<TOutputMode>(index);
  emit Owner.ModelChanged();
}

bool TUserCodeGrid::TImpl::CodeEditKeyDown(int row, const QKeyEvent &event) {
  QLineEdit &edit = *CodeEdit[row];
  SaveSelection(edit, State);
  const bool toEnd = event.modifiers() & Qt::ControlModifier;
  switch (event.key()) {
  case Qt::Key_PageUp:
    PageKey(row, -RowCount, toEnd);
    return true;
  case Qt::Key_PageDown:
    PageKey(row, RowCount, toEnd);
    return true;
  case Qt::Key_Up:
    LineKey(row, -1);
    return true;
  case Qt::Key_Down:
    LineKey(row, 1);
    return true;
  default:
    return PasteTrimmed(edit, event) || IsRefusedCodeKey(event);
  }
}

bool TUserCodeGrid::TImpl::CodeEditKeyUp(int row, const QKeyEvent &event) {
  SaveSelection(*CodeEdit[row], State);
  return event.key() == Qt::Key_Up || event.key() == Qt::Key_Down;
}

void TUserCodeGrid::TImpl::PageKey(int row, int delta, bool toEnd) {
  QLineEdit &edit = *CodeEdit[row];
  if (IsValidCode(CodeFromText(edit.text()))) {
    UserCodeEditExit(row, false); // a refused duplicate still pages, as the field shows another user then
    const int target = Position() + delta;
    const bool beyond = delta < 0 ? target < Minimum() : target > Maximum();
    if (beyond || toEnd) {
      const int endRow = delta < 0 ? 0 : LastRow;
      CodesScrollBar->setValue(delta < 0 ? Minimum() : Maximum());
      CodeEdit[endRow]->setFocus(Qt::OtherFocusReason);
    } else {
      CodesScrollBar->setValue(target);
    }
  }
  edit.selectAll();
  if (auto *focused = qobject_cast<QLineEdit *>(FocusedControl()); CodeRow(focused) >= 0)
    focused->selectAll();
}

void TUserCodeGrid::TImpl::LineKey(int row, int delta) {
  const int next = row + delta;
  if (next >= 0 && next < RowCount) {
    CodeEdit[next]->setFocus(Qt::OtherFocusReason);
    return;
  }
  const bool canMove = delta < 0 ? Position() > Minimum() : Position() < Maximum();
  if (!canMove)
    return;
  QLineEdit &edit = *CodeEdit[row];
  if (IsValidCode(CodeFromText(edit.text()))) {
    UserCodeEditExit(row, false);
    CodesScrollBar->setValue(Position() + delta);
  }
  edit.selectAll();
}

void TUserCodeGrid::TImpl::EditEnter(int row, const QFocusEvent &event) {
  QLineEdit &edit = *CodeEdit[row];
  // Entering a field other than by the mouse selects its whole code, ready to be typed over.
  if (event.reason() != Qt::MouseFocusReason && !IsWindowFocusChange(event))
    edit.selectAll();
  SaveAccepted(edit, State);
}

void TUserCodeGrid::TImpl::CodesScrollBarScroll(int action) {
  const int p = Position();
  int q = CodesScrollBar->sliderPosition();
  QWidget *focused = FocusedControl();
  if (Scrolling || LettingGo) {
    CodesScrollBar->setSliderPosition(p);
    return;
  }

  if (const int row = CodeRow(focused); row >= 0) {
    if (HoldScrollForDuplicate(row))
      return;
    QLineEdit &edit = *CodeEdit[row];
    const int user = CodeTag[row];
    UserCodeEditExit(row, false);
    const bool valid = IsValidCode(CodeFromText(edit.text()));
    const QString text = edit.text();
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      if (row < LastRow && p > Minimum()) {
        Carry(row + 1, text, SelStart(edit), SelLength(edit));
      } else if (row == LastRow && !valid) {
        q = p;
        edit.selectAll();
      }
      break;
    case QAbstractSlider::SliderSingleStepAdd:
      if (row > 0 && p < Maximum()) {
        Carry(row - 1, text, SelStart(edit), SelLength(edit));
      } else if (row == 0 && !valid) {
        q = p;
        edit.selectAll();
      }
      break;
    case QAbstractSlider::SliderPageStepSub:
    case QAbstractSlider::SliderPageStepAdd:
      if (!valid) {
        // The rows move only so far that the unfinished code stays in sight, at the far end.
        const int wanted = action == QAbstractSlider::SliderPageStepSub ? p + row - LastRow : p + row;
        q = std::clamp(wanted, Minimum(), Maximum());
        CarryAllSelected(user - q, text);
      }
      break;
    default:
      break;
    }
    CodesScrollBar->setSliderPosition(q);
    if (q == p)
      State.PendingFocus = nullptr; // no move, no refresh to hand anything to
    return;
  }

  if (const auto [output, row] = ModeList(focused); output >= 0) {
    StoreMode(output, row);
    if (action == QAbstractSlider::SliderSingleStepSub && row < LastRow && p > Minimum())
      OPUser[output][row + 1]->setFocus(Qt::OtherFocusReason);
    else if (action == QAbstractSlider::SliderSingleStepAdd && row > 0 && p < Maximum())
      OPUser[output][row - 1]->setFocus(Qt::OtherFocusReason);
  }
}

// A code that repeats another is refused with a message. Under that message the press on the
// bar would go on repeating (the release goes to the message box) and every repeat would show
// the message again and move the rows on: the bar is let go of before the message comes, and
// the rows stay where they are.
bool TUserCodeGrid::TImpl::HoldScrollForDuplicate(int row) {
  const std::string code = CodeFromText(CodeEdit[row]->text());
  if (!IsValidCode(code) || !Config.CheckUserCode(CodeTag[row], code))
    return false;
  CodesScrollBar->setSliderPosition(Position());
  State.PendingFocus = nullptr;
  LetGoOfBar();
  Scrolling = true;
  UserCodeEditExit(row, false);
  Scrolling = false;
  return true;
}

void TUserCodeGrid::TImpl::LetGoOfBar() {
  LettingGo = true;
  const QPoint at = CodesScrollBar->mapFromGlobal(QCursor::pos());
  QMouseEvent release(QEvent::MouseButtonRelease, at, CodesScrollBar->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(CodesScrollBar, &release);
  LettingGo = false;
}

// One notch of the wheel over the rows is the scroll bar's arrow clicked as many times as the
// system's wheel setting says, each with the arrows' exit check and focus rules.
void TUserCodeGrid::TImpl::WheelScroll(QWheelEvent &event) {
  event.accept();
  if (Scrolling || LettingGo)
    return;
  WheelRemainder += event.angleDelta().y();
  constexpr int Notch = QWheelEvent::DefaultDeltasPerStep;
  const int notches = WheelRemainder / Notch;
  WheelRemainder -= notches * Notch;
  const auto action =
      notches > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
  const int steps = std::abs(notches) * QApplication::wheelScrollLines();
  for (int step = 0; step < steps; ++step) {
    const int before = Position();
    CodesScrollBar->triggerAction(action);
    if (Position() == before)
      break;
  }
}

void TUserCodeGrid::TImpl::ThumbReleased() {
  if (LettingGo)
    return;
  int q = Position();
  QWidget *focused = FocusedControl();

  if (const int row = CodeRow(focused); row >= 0) {
    QLineEdit &edit = *CodeEdit[row];
    const int user = CodeTag[row];
    UserCodeEditExit(row, false);
    const bool valid = IsValidCode(CodeFromText(edit.text()));
    const QString text = edit.text();
    if (user < q) {
      if (valid) {
        CarryAllSelected(0, TextFromCode(User(q).Code));
      } else {
        q = user;
        CarryAllSelected(0, text);
      }
    } else if (user > q + LastRow) {
      if (valid) {
        CarryAllSelected(LastRow, TextFromCode(User(q + LastRow).Code));
      } else {
        q = user - LastRow;
        CarryAllSelected(LastRow, text);
      }
    } else {
      Carry(user - q, text, SelStart(edit), SelLength(edit));
    }
    MoveTo(q);
    return;
  }

  if (const auto [output, row] = ModeList(focused); output >= 0) {
    StoreMode(output, row);
    const int user = OPTag[output][row];
    const int target = user < q ? 0 : user > q + LastRow ? LastRow : user - q;
    OPUser[output][target]->setFocus(Qt::OtherFocusReason);
  }
}

void TUserCodeGrid::TImpl::Carry(int row, const QString &text, int selStart, int selLength) {
  State.CarriedText = text;
  State.CarriedSelStart = selStart;
  State.CarriedSelLength = selLength;
  State.PendingFocus = CodeEdit[std::clamp(row, 0, LastRow)];
}

void TUserCodeGrid::TImpl::MoveTo(int position) {
  if (std::clamp(position, Minimum(), Maximum()) == Position()) {
    State.PendingFocus = nullptr;
    return;
  }
  CodesScrollBar->setValue(position);
}

void TUserCodeGrid::TImpl::ForwardTabButtonEnter() {
  if (Position() < Maximum()) {
    CodesScrollBar->setValue(Position() + 1);
    CodeEdit[LastRow]->setFocus(Qt::TabFocusReason);
    return;
  }
  // Out of the grid at its end: to the control after it (the window's Get button). Without a
  // COM port that button is disabled; the focus then goes on to the next that can take it.
  QWidget *first = Neighbours.Next;
  for (QWidget *candidate = first; candidate != nullptr; candidate = candidate->nextInFocusChain()) {
    if (CanTakeFocus(candidate) && !Box->isAncestorOf(candidate)) {
      candidate->setFocus(Qt::TabFocusReason);
      return;
    }
    if (candidate->nextInFocusChain() == first)
      break;
  }
}

void TUserCodeGrid::TImpl::BackwardTabButtonEnter() {
  if (Position() > Minimum()) {
    CodesScrollBar->setValue(Position() - 1);
    QWidget *target = CanTakeFocus(OPUser[1][0]) ? OPUser[1][0] : OPUser[0][0];
    target->setFocus(Qt::BacktabFocusReason);
    return;
  }
  const std::vector<QWidget *> &previous = Neighbours.Previous;
  if (previous.empty())
    return;
  const auto target = std::find_if(previous.begin(), previous.end() - 1, CanTakeFocus);
  (*target)->setFocus(Qt::BacktabFocusReason);
}

void TUserCodeGrid::TImpl::FocusChanged(QWidget *now) {
  // The Tab catchers are there only while the focus is inside the group, so that Tab into the
  // group from outside lands on the first code field.
  const bool inside = now != nullptr && Box->isAncestorOf(now);
  BackwardTabButton->setVisible(inside);
  ForwardTabButton->setVisible(inside);
}

bool TUserCodeGrid::TImpl::HandleEvent(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Wheel && (watched == Box || watched == CodesScrollBar)) {
    // Over the bar as over the rows (and lists without the focus pass it on to here).
    WheelScroll(static_cast<QWheelEvent &>(*event));
    return true;
  }
  if (const int row = CodeRow(watched); row >= 0) {
    switch (type) {
    case QEvent::KeyPress:
      return CodeEditKeyDown(row, static_cast<const QKeyEvent &>(*event));
    case QEvent::KeyRelease:
      return CodeEditKeyUp(row, static_cast<const QKeyEvent &>(*event));
    case QEvent::FocusIn:
      EditEnter(row, static_cast<const QFocusEvent &>(*event));
      return false;
    case QEvent::FocusOut:
      if (!Refreshing && !State.RefusedField &&
          !IsWindowFocusChange(static_cast<const QFocusEvent &>(*event)))
        UserCodeEditExit(row, true);
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
      SaveSelection(*CodeEdit[row], State);
      return false;
    default:
      return false;
    }
  }
  if (const auto [output, row] = ModeList(watched); output >= 0) {
    if (type == QEvent::FocusOut && !Refreshing &&
        !IsWindowFocusChange(static_cast<const QFocusEvent &>(*event)))
      StoreMode(output, row);
    return false;
  }
  if (type == QEvent::FocusIn && !State.RefusedField) {
    if (watched == ForwardTabButton)
      ForwardTabButtonEnter();
    else if (watched == BackwardTabButton)
      BackwardTabButtonEnter();
    return false;
  }
  if (type == QEvent::MouseButtonRelease) {
    for (int output = 0; output < OutputCount; ++output) {
      const auto &mouse = static_cast<const QMouseEvent &>(*event);
      // A disabled heading gets no pop-up (no output 2 on a QOR1).
      if (watched == CodesDoorLabel[output] && mouse.button() == Qt::RightButton &&
          CodesDoorLabel[output]->isEnabled())
        OutputPopupMenu[output]->popup(QCursor::pos());
    }
  }
  return false;
}

TUserCodeGrid::TUserCodeGrid(QGroupBox *codesGroupBox, TDecoderConfiguration &config, TEditingState &state,
                             QObject *parent)
    : QObject(parent), Impl_(std::make_unique<TImpl>(*this, codesGroupBox, config, state)) {
  CodesScrollBarChange();
}

TUserCodeGrid::~TUserCodeGrid() = default;

void TUserCodeGrid::CodesScrollBarChange() {
  Impl_->Refresh();
}

void TUserCodeGrid::FollowDecoder() {
  TImpl &d = *Impl_;
  const bool output2 = d.Config.IsQOR2();
  d.CodesDoorLabel[1]->setEnabled(output2);
  for (QComboBox *list : d.OPUser[1])
    list->setEnabled(output2);
  // Lowering the maximum below the position moves the position, which refreshes the rows.
  d.CodesScrollBar->setMaximum(std::max(0, d.Config.UserCount() - RowCount));
}

void TUserCodeGrid::SetNeighbours(TGridNeighbours neighbours) {
  Impl_->Neighbours = std::move(neighbours);
}

bool TUserCodeGrid::HasExitCheck(const QWidget *control) const {
  return control != nullptr && (Impl_->CodeRow(control) >= 0 || Impl_->ModeList(control).first >= 0);
}

bool TUserCodeGrid::RunExitCheck(QWidget *focused) {
  if (Impl_->State.RefusedField)
    return false; // a refusal is already keeping the focus
  if (const int row = Impl_->CodeRow(focused); row >= 0)
    return Impl_->UserCodeEditExit(row, false) == TCheck::Accepted;
  if (const auto [output, row] = Impl_->ModeList(focused); output >= 0)
    Impl_->StoreMode(output, row);
  return true;
}

void TUserCodeGrid::SetAllOutputModes(int output, TOutputMode mode) {
  if (output != 1 && output != 2)
    return;
  Impl_->Config.SetAllOutputModes(output, mode);
  Impl_->ShowModes(output - 1);
  emit ModelChanged();
  emit AllOutputModesSet(output);
}

void TUserCodeGrid::ClearAllCodesWithQuestion() {
  const auto answer = MessageBoxes().Show(
      Impl_->Box->window(), QStringLiteral("Are you sure you want to clear all the codes?"),
      QStringLiteral("Confirmation"), IMessageBoxes::TIcon::Question, IMessageBoxes::TButtons::YesNo);
  if (answer != IMessageBoxes::TAnswer::Yes)
    return;
  Impl_->Config.ClearAllCodes();
  CodesScrollBarChange();
  emit ModelChanged();
  emit AllCodesCleared();
}

bool TUserCodeGrid::HoldsAcceptableCode(const QWidget *control) const {
  const int row = Impl_->CodeRow(control);
  if (row < 0)
    return false;
  const std::string code = CodeFromText(Impl_->CodeEdit[row]->text());
  return IsValidCode(code) && !Impl_->Config.CheckUserCode(Impl_->CodeTag[row], code);
}

QMenu *TUserCodeGrid::OutputPopupMenu(int output) const {
  return output == 1 || output == 2 ? Impl_->OutputPopupMenu[output - 1] : nullptr;
}

TOutputMode TUserCodeGrid::ModeFromCaption(const QString &caption) {
  for (const TOutputMode mode : {omMomentary, omToggle})
    if (caption.contains(Latin1Text(OutputModeText(mode))))
      return mode;
  return omDisabled;
}

bool TUserCodeGrid::eventFilter(QObject *watched, QEvent *event) {
  if (Impl_ && Impl_->HandleEvent(watched, event))
    return true;
  return QObject::eventFilter(watched, event);
}
