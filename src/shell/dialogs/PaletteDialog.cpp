/*
 * Edits one colour with a brightness, the fixtures' bit mode and interval, and a channel range.
 * The R, G, B edits store the picked colour and the slider stores the brightness; Update derives
 * both colour panels from them. Picks from either tab enter through SetPicked, and updating_ holds
 * back the signals the widgets send while code is setting them. ShowWith opens the dialog, and
 * done() leaves the outcome in phase_ for the next Poll.
 */
#include "shell/dialogs/PaletteDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/dialogs/ColorFieldWidget.h"
#include "shell/dialogs/RangeEdits.h"
#include "shell/dialogs/ToolPlacement.h"

namespace qzt::shell {

PaletteDialog::PaletteDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("色指定パレット"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);

  tabs_ = new QTabWidget(this);
  standard_ = new ColorFieldWidget(tabs_);
  user_ = new ColorFieldWidget(tabs_);
  // With this policy a right click emits customContextMenuRequested, which opens the menu for
  // choosing a picture.
  user_->setContextMenuPolicy(Qt::CustomContextMenu);
  tabs_->addTab(standard_, QStringLiteral("標準"));
  tabs_->addTab(user_, QStringLiteral("ユーザパレット"));
  layout->addWidget(tabs_);
  connect(standard_, &ColorFieldWidget::Picked, this, &PaletteDialog::SetPicked);
  connect(user_, &ColorFieldWidget::Picked, this, &PaletteDialog::SetPicked);
  connect(user_, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
    QMenu menu;
    QAction* choose = menu.addAction(QStringLiteral("パレット画像の選択(&P)"));
    // exec returns null when the menu is dismissed, so nothing happens then. The position comes in
    // the widget's own coordinates and has to be mapped to the screen.
    if (menu.exec(user_->mapToGlobal(at)) == choose) ChoosePicture();
  });

  auto* values = new QGridLayout;
  auto spin = [this](int low, int high) {
    auto* box = new QSpinBox(this);
    box->setRange(low, high);
    return box;
  };
  red_ = spin(0, 255);
  green_ = spin(0, 255);
  blue_ = spin(0, 255);
  values->addWidget(new QLabel(QStringLiteral("R"), this), 0, 0);
  values->addWidget(red_, 0, 1);
  values->addWidget(new QLabel(QStringLiteral("G"), this), 0, 2);
  values->addWidget(green_, 0, 3);
  values->addWidget(new QLabel(QStringLiteral("B"), this), 0, 4);
  values->addWidget(blue_, 0, 5);
  for (QSpinBox* box : {red_, green_, blue_})
    connect(box, &QSpinBox::valueChanged, this, [this] { Update(); });

  brightness_ = new QSlider(Qt::Horizontal, this);
  brightness_->setRange(-255, 255);
  level_ = spin(-255, 255);
  auto* zero = new QPushButton(QStringLiteral("0"), this);
  values->addWidget(brightness_, 1, 0, 1, 4);
  values->addWidget(new QLabel(QStringLiteral("L"), this), 1, 4);
  values->addWidget(level_, 1, 5);
  values->addWidget(zero, 1, 6);
  // Slider and number box both lead to SetBrightness, which sets them to the same value.
  connect(brightness_, &QSlider::valueChanged, this, &PaletteDialog::SetBrightness);
  connect(level_, &QSpinBox::valueChanged, this, &PaletteDialog::SetBrightness);
  connect(zero, &QPushButton::clicked, this, [this] { SetBrightness(0); });

  pickedPanel_ = new ColorPanel(this);
  outputPanel_ = new ColorPanel(this);
  values->addWidget(pickedPanel_, 2, 0, 1, 3);
  values->addWidget(outputPanel_, 2, 3, 1, 4);
  layout->addLayout(values);

  auto* fixtures = new QHBoxLayout;
  bit_ = new QComboBox(this);
  bit_->addItems({QStringLiteral("8"), QStringLiteral("16")});
  interval_ = spin(3, kPaletteIntervalMax);
  first_ = spin(1, 512);
  last_ = spin(1, 512);
  fixtures->addWidget(new QLabel(QStringLiteral("Bit"), this));
  fixtures->addWidget(bit_);
  fixtures->addWidget(new QLabel(QStringLiteral("Interval"), this));
  fixtures->addWidget(interval_);
  fixtures->addWidget(new QLabel(QStringLiteral("ch."), this));
  fixtures->addWidget(first_);
  fixtures->addWidget(new QLabel(QStringLiteral("～"), this));
  fixtures->addWidget(last_);
  layout->addLayout(fixtures);
  connect(bit_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // setMinimum also lifts an interval that is now too small, so the value stays in range when
    // the bit mode changes.
    interval_->setMinimum(PaletteIntervalMin(index == 1));
  });
  WatchRange(first_, last_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Gives both colour panels their first colours; it reads the edits and the slider, so it stands
  // after all of them.
  Update();
}

bool PaletteDialog::ShowWith(const PaletteToolSettings& s) {
  if (phase_ == ColorToolPhase::Shown) return false;
  bit_->setCurrentIndex(s.bit16 ? 1 : 0);
  // Set directly because the combo box signals only when its index changes. It must come before
  // the value: an old, higher minimum would push a smaller stored interval up.
  interval_->setMinimum(PaletteIntervalMin(s.bit16));
  interval_->setValue(s.interval);
  // Settings count channels from 0 and the edits from 1; Settings() converts back.
  first_->setValue(s.first + 1);
  last_->setValue(s.last + 1);
  // The fields are at least 320 wide and keep a ratio of 8 to 5: 320 gives 200 high, 400 gives
  // 250.
  const int side = std::max(s.displaySize, 320);
  standard_->setMinimumSize(side, side * 5 / 8);
  user_->setMinimumSize(side, side * 5 / 8);
  imagePath_ = QString::fromStdString(s.imagePath);
  // The path comes from the caller here, so it does not count as a change to report.
  imageChanged_ = false;
  if (!imagePath_.isEmpty()) LoadPicture(imagePath_);
  if (s.placed) PlaceAt(*this, s.placement);
  phase_ = ColorToolPhase::Shown;
  show();
  raise();
  return true;
}

PaletteToolState PaletteDialog::Poll() {
  PaletteToolState state;
  state.phase = phase_;
  state.settings = Settings();
  state.output = outputPanel_->Color();
  state.imageChanged = imageChanged_;
  // Cleared after it was copied, so one choice of a picture shows up in a single Poll.
  imageChanged_ = false;
  // The returned state already holds the closing; from the next call on the dialog counts as
  // hidden.
  if (phase_ == ColorToolPhase::ClosedOk || phase_ == ColorToolPhase::ClosedCancel)
    phase_ = ColorToolPhase::Hidden;
  return state;
}

void PaletteDialog::HideQuietly() {
  // The phase leaves Shown first, so neither this nor a call that reaches done() records a
  // closing.
  phase_ = ColorToolPhase::Hidden;
  QDialog::done(QDialog::Rejected);
  phase_ = ColorToolPhase::Hidden;
}

void PaletteDialog::done(int result) {
  // accept() and reject() both end here, the latter also for Escape and the window's close button.
  // A dialog that is not in the Shown phase keeps its phase.
  if (phase_ == ColorToolPhase::Shown)
    phase_ = result == QDialog::Accepted ? ColorToolPhase::ClosedOk : ColorToolPhase::ClosedCancel;
  QDialog::done(result);
}

PaletteToolSettings PaletteDialog::Settings() const {
  PaletteToolSettings s;
  s.bit16 = bit_->currentIndex() == 1;
  s.interval = interval_->value();
  s.first = first_->value() - 1;
  s.last = last_->value() - 1;
  s.imagePath = imagePath_.toStdString();
  s.placement = PlacementOf(*this);
  return s;
}

void PaletteDialog::SetPicked(RgbColor color) {
  // Changing three edits would run Update up to three times, twice with a mix of old and new
  // values; the flag leaves the one call at the end. The brightness stays as it is and applies to
  // the new colour.
  updating_ = true;
  red_->setValue(color.r);
  green_->setValue(color.g);
  blue_->setValue(color.b);
  updating_ = false;
  Update();
}

void PaletteDialog::SetBrightness(int amount) {
  // Setting either widget signals back into this method. Moving the slider to 40 sets level_ to
  // 40, whose signal returns here and stops.
  if (updating_) return;
  updating_ = true;
  // Both widgets clamp to -255..255, so an amount of 300 leaves the two at 255.
  brightness_->setValue(amount);
  level_->setValue(amount);
  updating_ = false;
  Update();
}

void PaletteDialog::Update() {
  if (updating_) return;
  const RgbColor picked{static_cast<uint8_t>(red_->value()), static_cast<uint8_t>(green_->value()),
                        static_cast<uint8_t>(blue_->value())};
  pickedPanel_->SetColor(picked);
  // The brightness is applied to a copy for the output and never written back into the edits, so
  // returning it to 0 restores the picked colour exactly.
  outputPanel_->SetColor(AdjustBrightness(picked, brightness_->value()));
}

bool PaletteDialog::LoadPicture(const QString& path) {
  QImageReader reader(path);
  const QImage picture = reader.read();
  // On failure the picture shown before stays. The path is not touched here; the callers keep
  // imagePath_.
  if (picture.isNull()) return false;
  user_->SetPicture(picture);
  return true;
}

void PaletteDialog::ChoosePicture() {
  // Starts in the folder of the current picture; with an empty folder the file dialog uses the
  // working directory.
  const QString folder = imagePath_.isEmpty() ? QString() : QFileInfo(imagePath_).absolutePath();
  const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("パレット画像の選択"), folder,
                                                    QStringLiteral("画像 (*.jpg *.jpeg *.bmp *.JPG *.JPEG *.BMP)"));
  // Cancelling gives an empty path. The new path is stored, and the change flagged, only after the
  // picture has loaded.
  if (path.isEmpty() || !LoadPicture(path)) return;
  imagePath_ = QFileInfo(path).absoluteFilePath();
  imageChanged_ = true;
}

}  // namespace qzt::shell
