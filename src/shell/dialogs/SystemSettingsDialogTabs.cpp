// The tabs "その他のインターフェイス", "時刻合わせ" and "高度な設定".
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/settings/SystemSettings.h"
#include "app/settings/SystemSettingsTexts.h"
#include "shell/dialogs/SystemSettingsDialog.h"
#include "shell/dialogs/SystemSettingsWidgets.h"

namespace qzt::shell {

namespace st = settings_text;

namespace {

// The hourglass while the operator waits for a device or a server.
class BusyCursor {
 public:
  // Qt keeps override cursors on a stack, so each push needs exactly one restore. Copying is
  // deleted because a copy would restore a second time.
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// Push buttons in a QDialog are auto-default unless told otherwise, and Enter in one of the line
// edits would then click one of them. Turning that off keeps Enter in the port or server field
// from starting an action.
QPushButton* Button(const char* text, QWidget* parent) {
  auto* button = new QPushButton(Text(text), parent);
  button->setAutoDefault(false);
  return button;
}

// Puts the label in column 0 and the combo in column 1 of the given row. The combo comes back
// empty, so the caller fills it and connects it.
QComboBox* LabelledCombo(QGridLayout* grid, int row, const char* label, QWidget* parent) {
  grid->addWidget(new QLabel(Text(label), parent), row, 0);
  auto* combo = new QComboBox(parent);
  grid->addWidget(combo, row, 1);
  return combo;
}

}  // namespace

// ---------------------------------------------------------------- その他のインターフェイス

QWidget* SystemSettingsDialog::MakeInterfacesTab() {
  // Builds the controls once and connects them to the model; the current values arrive later
  // through RedrawInterfaces. Each handler goes through Change, which drops the signal while
  // redrawing_ is set and otherwise redraws after the model call, so a value the model refuses or
  // adjusts is shown as the model holds it.
  auto* page = new QWidget;
  auto* layout = new QGridLayout(page);

  auto* serial = new QGroupBox(Text(st::kSerialGroup), page);
  auto* sg = new QGridLayout(serial);
  comPort_ = LabelledCombo(sg, 0, st::kSerialPortLabel, serial);
  comBaud_ = LabelledCombo(sg, 1, st::kBaudLabel, serial);
  comParity_ = LabelledCombo(sg, 2, st::kParityLabel, serial);
  comStop_ = LabelledCombo(sg, 3, st::kStopLabel, serial);
  // These three lists are fixed and are filled only here. The port list and the MIDI device lists
  // come from the model and are refilled at each redraw.
  FillCombo(comBaud_, st::kBaudItems);
  FillCombo(comParity_, st::kParityItems);
  FillCombo(comStop_, st::kStopItems);
  clearRx_ = new QCheckBox(Text(st::kClearRxDataBox), serial);
  sg->addWidget(clearRx_, 4, 0, 1, 2);
  connect(comPort_, &QComboBox::currentIndexChanged, this,
          [this](int i) { Change([&] { model_.SetSerialPortItem(i); }); });
  connect(comBaud_, &QComboBox::currentIndexChanged, this,
          [this](int i) { Change([&] { model_.SetBaudItem(i); }); });
  connect(comParity_, &QComboBox::currentIndexChanged, this,
          [this](int i) { Change([&] { model_.SetParityItem(i); }); });
  connect(comStop_, &QComboBox::currentIndexChanged, this,
          [this](int i) { Change([&] { model_.SetStopItem(i); }); });
  connect(clearRx_, &QCheckBox::toggled, this,
          [this](bool on) { Change([&] { model_.SetClearRxData(on); }); });
  // The serial group spans rows 0 and 1 of the left column, beside the OSC group in row 0 and the
  // MIDI group in row 1.
  layout->addWidget(serial, 0, 0, 2, 1);

  auto* osc = new QGroupBox(Text(st::kOscGroup), page);
  auto* og = new QHBoxLayout(osc);
  og->addWidget(new QLabel(Text(st::kOscPortLabel), osc));
  oscPort_ = new QLabel(osc);
  og->addWidget(oscPort_);
  og->addWidget(new QLabel(Text(st::kOscArrow), osc));
  oscEdit_ = new QLineEdit(osc);
  og->addWidget(oscEdit_);
  oscApply_ = Button(st::kOscApplyButton, osc);
  og->addWidget(oscApply_);
  // The text goes to the model as typed, without trimming or a number check here. Editing alone
  // changes nothing in the model until the button is clicked.
  connect(oscApply_, &QPushButton::clicked, this,
          [this] { Change([&] { model_.ApplyOscPort(oscEdit_->text().toStdString()); }); });
  layout->addWidget(osc, 0, 1);

  auto* midi = new QGroupBox(Text(st::kMidiGroup), page);
  auto* mg = new QGridLayout(midi);
  midiOut_ = LabelledCombo(mg, 0, st::kMidiOutLabel, midi);
  midiIn_ = LabelledCombo(mg, 1, st::kMidiInLabel, midi);
  mscId_ = LabelledCombo(mg, 2, st::kMscIdLabel, midi);
  std::vector<std::string> ids;
  // The items are the numbers from 0 to kMscIdItems - 1 in order, so an item's index is also the
  // ID it shows.
  for (int i = 0; i < st::kMscIdItems; ++i) ids.push_back(std::to_string(i));
  FillCombo(mscId_, ids);
  connect(midiOut_, &QComboBox::currentIndexChanged, this, [this](int i) {
    // The cursor object outlives Change, so the hourglass covers both the model's device switch
    // and the redraw that follows it.
    BusyCursor busy;
    Change([&] { model_.SetMidiOutItem(i); });
  });
  connect(midiIn_, &QComboBox::currentIndexChanged, this, [this](int i) {
    BusyCursor busy;
    Change([&] { model_.SetMidiInItem(i); });
  });
  connect(mscId_, &QComboBox::currentIndexChanged, this,
          [this](int i) { Change([&] { model_.SetMscIdItem(i); }); });
  layout->addWidget(midi, 1, 1);
  // The empty row 2 takes the spare height, which keeps the groups at the top of the page.
  layout->setRowStretch(2, 1);
  return page;
}

// A list is filled before its item is selected, because FillCombo clears the selection and
// SelectCombo checks the index against the current item count. An index outside the list, such as
// 3 in a list of three, leaves the combo without a selection. The text in oscEdit_ is not touched
// here, so a redraw keeps what the operator has typed.
void SystemSettingsDialog::RedrawInterfaces() {
  FillCombo(comPort_, model_.SerialPortItems());
  SelectCombo(comPort_, model_.SerialPortItem());
  SelectCombo(comBaud_, model_.BaudItem());
  SelectCombo(comParity_, model_.ParityItem());
  SelectCombo(comStop_, model_.StopItem());
  comBaud_->setEnabled(model_.SerialFieldsEnabled());
  comParity_->setEnabled(model_.ParityAndStopEnabled());
  comStop_->setEnabled(model_.ParityAndStopEnabled());
  // No signal blocker guards this call, unlike the combo helpers. If the state differs, toggled is
  // emitted and only the redrawing_ test in Change keeps it from reaching the model again.
  clearRx_->setChecked(model_.ClearRxData());
  oscPort_->setText(Text(model_.OscPortText()));
  FillCombo(midiOut_, model_.MidiOutItems());
  SelectCombo(midiOut_, model_.MidiOutItem());
  FillCombo(midiIn_, model_.MidiInItems());
  SelectCombo(midiIn_, model_.MidiInItem());
  SelectCombo(mscId_, model_.MscIdItem());
}

// ---------------------------------------------------------------- 時刻合わせ

QWidget* SystemSettingsDialog::MakeClockTab() {
  // The server list fills rows 1 to 4 with its buttons beside it, row 5 holds the field for a new
  // server, and the log starts at row 7.
  auto* page = new QWidget;
  auto* layout = new QGridLayout(page);
  layout->addWidget(new QLabel(Text(st::kServerListLabel), page), 0, 0);
  servers_ = new QListWidget(page);
  layout->addWidget(servers_, 1, 0, 4, 1);
  serverEdit_ = new QLineEdit(page);
  layout->addWidget(serverEdit_, 5, 0);
  serverAdd_ = Button(st::kAddServerButton, page);
  serverDelete_ = Button(st::kDeleteServerButton, page);
  serverUp_ = Button(st::kUpServerButton, page);
  serverDown_ = Button(st::kDownServerButton, page);
  layout->addWidget(serverAdd_, 5, 1);
  layout->addWidget(serverDelete_, 1, 1);
  layout->addWidget(serverUp_, 2, 1);
  layout->addWidget(serverDown_, 3, 1);
  useSntp_ = new QCheckBox(Text(st::kUseSntpBox), page);
  layout->addWidget(useSntp_, 6, 0, 1, 2);
  log_ = new QListWidget(page);
  // A fixed-width font keeps columns aligned from one log line to the next.
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPixelSize(15);
  log_->setFont(fixed);
  log_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  layout->addWidget(log_, 7, 0, 2, 1);
  test_ = Button(st::kTestServerButton, page);
  auto* clearLog = Button(st::kClearLogButton, page);
  layout->addWidget(test_, 7, 1);
  layout->addWidget(clearLog, 8, 1);

  // The model keeps the selected row, and the delete and move buttons pass no row of their own.
  // This handler must therefore have run before they act on the intended server.
  connect(servers_, &QListWidget::currentRowChanged, this,
          [this](int row) { Change([&] { model_.SetServerItem(row); }); });
  // Typing changes no model value, so only the button states are updated and no full redraw is
  // made.
  connect(serverEdit_, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
  // Blanks around the name are removed before it reaches the model.
  connect(serverAdd_, &QPushButton::clicked, this,
          [this] { Change([&] { model_.AddServer(serverEdit_->text().trimmed().toStdString()); }); });
  connect(serverDelete_, &QPushButton::clicked, this, [this] { Change([&] { model_.DeleteServer(); }); });
  connect(serverUp_, &QPushButton::clicked, this, [this] { Change([&] { model_.MoveServerUp(); }); });
  connect(serverDown_, &QPushButton::clicked, this, [this] { Change([&] { model_.MoveServerDown(); }); });
  connect(useSntp_, &QCheckBox::toggled, this, [this](bool on) { Change([&] { model_.SetUseSntp(on); }); });
  connect(test_, &QPushButton::clicked, this, [this] { TestServer(); });
  connect(clearLog, &QPushButton::clicked, this, [this] { Change([&] { model_.ClearLog(); }); });
  return page;
}

void SystemSettingsDialog::TestServer() {
  test_->setEnabled(false);  // UpdateActions enables it again
  {
    // The inner block ends the hourglass as soon as the test and its redraw are done.
    BusyCursor busy;
    Change([&] { model_.TestServer(); });
  }
  // This has to follow Change, whose redraw empties and refills the log; a scroll position set
  // earlier would be lost.
  log_->scrollToBottom();
}

// Rebuilds both lists from the model. Clearing the list and setting its row emit currentRowChanged
// with no blocker here, so this must run with redrawing_ set; otherwise a passing row such as -1
// would be stored in the model as the selection.
void SystemSettingsDialog::RedrawClock() {
  servers_->clear();
  for (const std::string& server : model_.ServerLines()) servers_->addItem(Text(server));
  // The row can only be set once the items exist again. A row of -1 leaves no server selected.
  servers_->setCurrentRow(model_.ServerItem());
  useSntp_->setChecked(model_.UseSntp());
  log_->clear();
  for (const std::string& line : model_.LogLines()) log_->addItem(Text(line));
}

// ---------------------------------------------------------------- 高度な設定

QWidget* SystemSettingsDialog::MakeAdvancedTab() {
  // Builds the extension group and the display interval. The cue buttons only call the model,
  // which does the work of changing the capacity.
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* extension = new QGroupBox(Text(st::kExtensionGroup), page);
  auto* eg = new QVBoxLayout(extension);
  auto* warning = new QLabel(Text(st::kExtensionWarning), extension);
  warning->setWordWrap(true);
  warning->setStyleSheet(QStringLiteral("color: #800000; font-size: 15px;"));
  eg->addWidget(warning);
  exChase_ = new QCheckBox(Text(st::kExChasePartBox), extension);
  eg->addWidget(exChase_);
  eg->addWidget(new QLabel(Text(st::kExChasePartNote), extension));
  auto* cueRow = new QHBoxLayout;
  extendCues_ = Button(st::kExtendCuesButton, extension);
  reduceCues_ = Button(st::kReduceCuesButton, extension);
  cueRow->addWidget(extendCues_);
  cueRow->addWidget(reduceCues_);
  cueRow->addStretch();
  eg->addLayout(cueRow);
  eg->addWidget(new QLabel(Text(st::kCueNote), extension));
  layout->addWidget(extension);

  auto* other = new QGroupBox(Text(st::kOtherGroup), page);
  auto* og = new QHBoxLayout(other);
  og->addWidget(new QLabel(Text(st::kDisplayIntervalLabel), other));
  dispInterval_ = new QComboBox(other);
  std::vector<std::string> intervals;
  // The combo shows the milliseconds as text, but the handler below passes the item index to the
  // model. The order of kDisplayIntervals therefore decides what a stored index means.
  for (int ms : st::kDisplayIntervals) intervals.push_back(std::to_string(ms));
  FillCombo(dispInterval_, intervals);
  og->addWidget(dispInterval_);
  og->addWidget(new QLabel(Text(st::kDisplayIntervalUnit), other));
  og->addStretch();
  layout->addWidget(other);
  layout->addStretch();

  connect(exChase_, &QCheckBox::toggled, this, [this](bool on) { Change([&] { model_.SetExChasePart(on); }); });
  connect(extendCues_, &QPushButton::clicked, this, [this] { Change([&] { model_.ExtendCues(); }); });
  connect(reduceCues_, &QPushButton::clicked, this, [this] { Change([&] { model_.ReduceCues(); }); });
  connect(dispInterval_, &QComboBox::currentIndexChanged, this,
          [this](int i) { Change([&] { model_.SetDisplayIntervalItem(i); }); });
  return page;
}

// Only these two controls show a model value on this tab; the cue buttons have nothing to draw
// here.
void SystemSettingsDialog::RedrawAdvanced() {
  exChase_->setChecked(model_.ExChasePart());
  SelectCombo(dispInterval_, model_.DisplayIntervalItem());
}

}  // namespace qzt::shell
