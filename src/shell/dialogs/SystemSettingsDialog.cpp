// The dialog's frame, the tabs "全般" and "DMX", and the redraw from the model.
#include "shell/dialogs/SystemSettingsDialog.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/settings/SystemSettings.h"
#include "app/settings/SystemSettingsTexts.h"
#include "shell/dialogs/SystemSettingsWidgets.h"

namespace qzt::shell {

namespace st = settings_text;

// The model is held by reference and must outlive the dialog. Most widgets stay without the
// model's values until Run calls Redraw, but the list of areas is read once, while its tab is
// built.
SystemSettingsDialog::SystemSettingsDialog(SystemSettings& model, QWidget* parent)
    : QDialog(parent), model_(model) {
  setWindowTitle(Text(st::kCaption));
  setModal(true);
  QFont font(QStringLiteral("Segoe UI"));
  font.setPixelSize(12);
  setFont(font);
  setFixedSize(st::kClientWidth, st::kClientHeight);

  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  tabs_->addTab(MakeGeneralTab(), Text(st::kTabs[0]));
  tabs_->addTab(MakeDmxTab(), Text(st::kTabs[1]));
  tabs_->addTab(MakeInterfacesTab(), Text(st::kTabs[2]));
  tabs_->addTab(MakeClockTab(), Text(st::kTabs[3]));
  tabs_->addTab(MakeAdvancedTab(), Text(st::kTabs[4]));
  layout->addWidget(tabs_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  close_ = new QPushButton(Text(st::kCloseButton), this);
  // Enter presses the close button. The help button gives up autoDefault, as otherwise it would
  // become the default button whenever it has the focus.
  close_->setDefault(true);
  close_->setAutoDefault(true);
  auto* help = new QPushButton(Text(st::kHelpButton), this);
  help->setAutoDefault(false);
  buttons->addWidget(close_);
  buttons->addWidget(help);
  layout->addLayout(buttons);
  // There is no cancel: handlers on the tabs write to the model as the user works, so closing has
  // nothing left to apply.
  connect(close_, &QPushButton::clicked, this, [this] { done(1); });
  connect(help, &QPushButton::clicked, this, [this] { model_.Help(); });

  timer_ = new QTimer(this);
  // Created stopped; Run starts it, so nodes are polled only while the dialog is open.
  timer_->setInterval(st::kNodeTimerMs);
  connect(timer_, &QTimer::timeout, this, [this] { TimerTick(); });
}

void SystemSettingsDialog::Run() {
  // Loads the model's values before the window appears. exec() then blocks until the dialog is
  // closed, with the timer ticking in its event loop.
  Redraw();
  timer_->start();
  exec();
  timer_->stop();
}

void SystemSettingsDialog::Redraw() {
  // Marks the time in which the widgets take values from the model. setChecked, for one, emits
  // toggled just as a click does, and that handler leads back into the model through Change.
  redrawing_ = true;
  RedrawGeneral();
  RedrawDmx();
  RedrawInterfaces();
  RedrawClock();
  RedrawAdvanced();
  redrawing_ = false;
  // Comes last, when the lists and edits have their final contents, because the buttons depend on
  // the selected row and the text in the server edit.
  UpdateActions();
}

void SystemSettingsDialog::UpdateActions() {
  // The model decides what is possible; this only passes on the current row, -1 when none is
  // selected, and the typed server name. It touches widgets of several pages, so all tabs must be
  // built before the first call.
  nodeDetails_->setEnabled(model_.CanShowNode(nodes_->currentRow()));
  serverAdd_->setEnabled(model_.CanAddServer(serverEdit_->text().toStdString()));
  serverDelete_->setEnabled(model_.CanDeleteServer());
  serverUp_->setEnabled(model_.CanMoveServerUp());
  serverDown_->setEnabled(model_.CanMoveServerDown());
  test_->setEnabled(model_.CanTestServer());
  extendCues_->setEnabled(model_.CanExtendCues());
  reduceCues_->setEnabled(model_.CanReduceCues());
}

void SystemSettingsDialog::TimerTick() {
  // Without news the list is left alone, which keeps the user's selection and scroll position.
  if (!model_.PollNodes()) return;
  // Read before clear(), which resets the current row to -1.
  const int row = nodes_->currentRow();
  nodes_->clear();
  for (const std::string& line : model_.NodeLines()) nodes_->addItem(Text(line));
  // The selection is kept by row number, not by node. With row 3 selected and only 3 lines
  // returned, 3 < 3 fails and nothing is selected; a saved -1 passes and keeps the list without a
  // selection.
  if (row < nodes_->count()) nodes_->setCurrentRow(row);
  UpdateActions();
}

// ---------------------------------------------------------------- 全般

QWidget* SystemSettingsDialog::MakeGeneralTab() {
  // Made without a parent; addTab takes ownership of the page.
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);

  auto* tcBox = new QGroupBox(Text(st::kTimeCodeGroup), page);
  timeCode_ = MakeRadioGroup(tcBox, st::kTimeCodeItems, 2);
  // idClicked comes from the user's clicks and not from setChecked. The inner lambda refers to id
  // by reference, so Change has to run it before it returns.
  connect(timeCode_, &QButtonGroup::idClicked, this,
          [this](int id) { Change([&] { model_.SetTimeCodeItem(id); }); });
  grid->addWidget(tcBox, 0, 0);

  auto* areaBox = new QGroupBox(Text(st::kAreaGroup), page);
  auto* areaRow = new QHBoxLayout(areaBox);
  area_ = new QComboBox(areaBox);
  // Filled before the signal is connected, so adding the items does not set an area in the model.
  FillCombo(area_, model_.AreaItems());
  areaLabel_ = new QLabel(areaBox);
  areaRow->addWidget(area_);
  areaRow->addWidget(areaLabel_);
  connect(area_, &QComboBox::currentIndexChanged, this,
          [this](int index) { Change([&] { model_.SetAreaItem(index); }); });
  grid->addWidget(areaBox, 0, 1);

  auto* unitBox = new QGroupBox(Text(st::kTimeUnitGroup), page);
  timeUnit_ = MakeRadioGroup(unitBox, st::kTimeUnitItems, 4);
  connect(timeUnit_, &QButtonGroup::idClicked, this,
          [this](int id) { Change([&] { model_.SetTimeUnitItem(id); }); });
  grid->addWidget(unitBox, 1, 0, 1, 2);

  auto* modeBox = new QGroupBox(Text(st::kContactModeGroup), page);
  contactMode_ = MakeRadioGroup(modeBox, st::kContactModeItems, 2);
  connect(contactMode_, &QButtonGroup::idClicked, this,
          [this](int id) { Change([&] { model_.SetContactModeItem(id); }); });
  grid->addWidget(modeBox, 2, 0);

  auto* widthBox = new QGroupBox(Text(st::kInputWidthGroup), page);
  inputWidth_ = MakeRadioGroup(widthBox, st::kInputWidthItems, 2);
  connect(inputWidth_, &QButtonGroup::idClicked, this,
          [this](int id) { Change([&] { model_.SetInputWidthItem(id); }); });
  grid->addWidget(widthBox, 2, 1);

  // One builder for the four check boxes: the setter comes as a member pointer and is captured by
  // value, because the connection lives on after this function has returned.
  auto box = [&](const char* text, int row, void (SystemSettings::*set)(bool)) {
    auto* check = new QCheckBox(Text(text), page);
    connect(check, &QCheckBox::toggled, this,
            [this, set](bool on) { Change([&] { (model_.*set)(on); }); });
    grid->addWidget(check, row, 0, 1, 2);
    return check;
  };
  autoStart_ = box(st::kAutoStartBox, 3, &SystemSettings::SetAutoStart);
  buzzer_ = box(st::kBuzzerBox, 4, &SystemSettings::SetBuzzer);
  askClose_ = box(st::kAskCloseBox, 5, &SystemSettings::SetAskClose);
  holdBySpace_ = box(st::kHoldBySpaceBox, 6, &SystemSettings::SetHoldBySpace);
  // The empty row 7 takes the spare height and keeps the groups and boxes together at the top.
  grid->setRowStretch(7, 1);
  return page;
}

// Reads each value back from the model, so the page shows what the model holds and not what was
// last clicked.
void SystemSettingsDialog::RedrawGeneral() {
  SelectCombo(area_, model_.AreaItem());
  areaLabel_->setText(Text(model_.AreaLabel()));
  SelectRadio(timeCode_, model_.TimeCodeItem());
  SelectRadio(timeUnit_, model_.TimeUnitItem());
  SelectRadio(contactMode_, model_.ContactModeItem());
  SelectRadio(inputWidth_, model_.InputWidthItem());
  autoStart_->setChecked(model_.AutoStart());
  buzzer_->setChecked(model_.Buzzer());
  askClose_->setChecked(model_.AskClose());
  holdBySpace_->setChecked(model_.HoldBySpace());
}

// ---------------------------------------------------------------- DMX

QWidget* SystemSettingsDialog::MakeDmxTab() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  auto* artnet = new QGroupBox(Text(st::kArtnetGroup), page);
  outer->addWidget(artnet);
  auto* layout = new QVBoxLayout(artnet);
  ipAddress_ = new QLabel(artnet);
  layout->addWidget(ipAddress_);
  olaUniverses_ = new QLabel(artnet);
  layout->addWidget(olaUniverses_);

  std::vector<std::string> nets, nibbles;
  for (int i = 0; i < st::kNetItems; ++i) nets.push_back(std::to_string(i));
  // Items are hexadecimal digits, with index 10 shown as A. The count may not pass 16, the length
  // of the digit string.
  for (int i = 0; i < st::kNibbleItems; ++i) nibbles.push_back(std::string(1, "0123456789ABCDEF"[i]));
  // Builds one group of three combo boxes and stores them through the references to member
  // pointers. Every box of a group calls the same handler, which always sends the whole address.
  auto portGroup = [&](const char* title, QComboBox*& net, QComboBox*& sub, QComboBox*& uni,
                       void (SystemSettingsDialog::*changed)()) {
    auto* box = new QGroupBox(Text(title), artnet);
    auto* row = new QHBoxLayout(box);
    auto add = [&](const char* label, const std::vector<std::string>& items) {
      row->addWidget(new QLabel(Text(label), box));
      auto* combo = new QComboBox(box);
      // Has to come before the connect: filling selects the first item, and the handler would read
      // the group's other boxes before they are made.
      FillCombo(combo, items);
      connect(combo, &QComboBox::currentIndexChanged, this, [this, changed] { (this->*changed)(); });
      row->addWidget(combo);
      return combo;
    };
    net = add(st::kNetLabel, nets);
    sub = add(st::kSubNetLabel, nibbles);
    uni = add(st::kUniverseLabel, nibbles);
    row->addStretch();
    layout->addWidget(box);
  };
  portGroup(st::kOutputPortGroup, outNet_, outSub_, outUni_, &SystemSettingsDialog::OutputPortChanged);
  portGroup(st::kInputPortGroup, inNet_, inSub_, inUni_, &SystemSettingsDialog::InputPortChanged);

  nodes_ = new QListWidget(artnet);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPixelSize(15);
  nodes_->setFont(fixed);
  layout->addWidget(nodes_);
  // The details button depends on the current row, so each change of row checks the buttons again.
  connect(nodes_, &QListWidget::currentRowChanged, this, [this] { UpdateActions(); });
  connect(nodes_, &QListWidget::itemDoubleClicked, this, [this] { ShowNodeDetails(); });

  auto* buttons = new QHBoxLayout;
  auto* scan = new QPushButton(Text(st::kScanButton), artnet);
  scan->setAutoDefault(false);
  connect(scan, &QPushButton::clicked, this, [this] {
    // The old lines go at once. TimerTick fills the list again when PollNodes reports something,
    // and until then no row is selected.
    model_.ScanNodes();
    nodes_->clear();
    UpdateActions();
  });
  nodeDetails_ = new QPushButton(Text(st::kNodeDetailsButton), artnet);
  nodeDetails_->setAutoDefault(false);
  connect(nodeDetails_, &QPushButton::clicked, this, [this] { ShowNodeDetails(); });
  buttons->addWidget(scan);
  buttons->addWidget(nodeDetails_);
  buttons->addStretch();
  layout->addLayout(buttons);
  return page;
}

void SystemSettingsDialog::OutputPortChanged() {
  Change([&] {
    // The item index is the value itself, as the lists count up from 0: net 1, sub-net A and
    // universe 3 are sent as 1, 10, 3.
    model_.SetOutputPortAddress({outNet_->currentIndex(), outSub_->currentIndex(), outUni_->currentIndex()});
  });
}

void SystemSettingsDialog::InputPortChanged() {
  Change([&] {
    model_.SetInputPortAddress({inNet_->currentIndex(), inSub_->currentIndex(), inUni_->currentIndex()});
  });
}

// The node's properties as a read-only message.
void SystemSettingsDialog::ShowNodeDetails() {
  // A double click gets here without passing the details button, so an empty text is what stops a
  // row with nothing to show. The text is a copy, so a timer tick that rebuilds the list while the
  // message is open does not affect it.
  const std::string text = model_.NodeDetails(nodes_->currentRow());
  if (text.empty()) return;
  QMessageBox::information(this, Text(st::kNodeDetailsButton), Text(text));
}

void SystemSettingsDialog::RedrawDmx() {
  ipAddress_->setText(Text(model_.IpAddressText()));
  olaUniverses_->setText(Text(model_.OlaUniversesText()));
  // The whole address is taken before the first box changes, so all three boxes are set from one
  // consistent value.
  const PortAddressItems out = model_.OutputPortAddress();
  SelectCombo(outNet_, out.net);
  SelectCombo(outSub_, out.subNet);
  SelectCombo(outUni_, out.universe);
  const PortAddressItems in = model_.InputPortAddress();
  SelectCombo(inNet_, in.net);
  SelectCombo(inSub_, in.subNet);
  SelectCombo(inUni_, in.universe);
  // Same rule as in TimerTick: the row number survives the rebuild if the new list is long enough.
  // The buttons are left to Redraw, which updates them at its end.
  const int row = nodes_->currentRow();
  nodes_->clear();
  for (const std::string& line : model_.NodeLines()) nodes_->addItem(Text(line));
  if (row < nodes_->count()) nodes_->setCurrentRow(row);
}

}  // namespace qzt::shell
