/*
 * Edits up to three colours, a blend mode, a white amount and a channel range, with a live strip
 * of the result. The panels store the colours, while the R, G, B edits mirror just the selected
 * panel. Picks in the field and typed values both end in SetColor, and changes of colour, mode or
 * white reach the strip through Update. ShowWith opens the dialog, and phase_ carries a closing
 * from done() to the next Poll.
 */
#include "shell/dialogs/GradationDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <functional>

#include "shell/dialogs/ColorFieldWidget.h"
#include "shell/dialogs/RangeEdits.h"
#include "shell/dialogs/ToolPlacement.h"

namespace qzt::shell {

// The strip as the fixtures will get it.
class GradationStripWidget : public QWidget {
 public:
  explicit GradationStripWidget(QWidget* parent) : QWidget(parent) { setMinimumSize(256, 24); }
  void SetColors(const GradationSettings& colors) {
    colors_ = colors;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // One line per pixel column, each asking for its colour by position and total width. Poll
    // reports this same width next to the colours.
    for (int x = 0; x < width(); ++x) {
      const RgbColor c = GradationStrip(colors_, x, width());
      p.setPen(QColor(c.r, c.g, c.b));
      p.drawLine(x, 0, x, height() - 1);
    }
  }

 private:
  GradationSettings colors_;
};

GradationDialog::GradationDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("グラデーション"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  mode_ = new QComboBox(this);
  // Filled before the signal is connected further down: adding the first item changes the current
  // index, and SetMode would then use panels that do not exist yet.
  for (const char* label : kGradationModeLabels) mode_->addItem(QString::fromUtf8(label));
  top->addWidget(mode_);
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new ColorPanel(this);
    top->addWidget(panels_[i]);
    // i is captured by value, so each panel keeps its own number after the loop has ended.
    connect(panels_[i], &ColorPanel::Clicked, this, [this, i] { SelectPanel(i); });
  }
  layout->addLayout(top);
  connect(mode_, &QComboBox::currentIndexChanged, this, &GradationDialog::SetMode);

  field_ = new ColorFieldWidget(this);
  layout->addWidget(field_);
  connect(field_, &ColorFieldWidget::Picked, this, &GradationDialog::SetColor);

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
  for (QSpinBox* box : {red_, green_, blue_}) {
    connect(box, &QSpinBox::valueChanged, this, [this] {
      // valueChanged fires for setValue as well as for typing; this drops the signals sent while
      // SelectPanel loads the edits.
      if (updating_) return;
      SetColor({static_cast<uint8_t>(red_->value()), static_cast<uint8_t>(green_->value()),
                static_cast<uint8_t>(blue_->value())});
    });
  }
  white_ = new QSlider(Qt::Horizontal, this);
  white_->setRange(-255, 255);
  auto* zero = new QPushButton(QStringLiteral("0"), this);
  values->addWidget(white_, 1, 0, 1, 5);
  values->addWidget(zero, 1, 5);
  // Connected after setRange and before strip_ exists, which holds because nothing moves the
  // slider until the constructor is done.
  connect(white_, &QSlider::valueChanged, this, [this] { Update(); });
  connect(zero, &QPushButton::clicked, this, [this] { SetWhite(0); });
  layout->addLayout(values);

  strip_ = new GradationStripWidget(this);
  layout->addWidget(strip_);

  auto* range = new QHBoxLayout;
  first_ = spin(1, 512);
  last_ = spin(1, 512);
  range->addWidget(new QLabel(QStringLiteral("ch."), this));
  range->addWidget(first_);
  range->addWidget(new QLabel(QStringLiteral("～"), this));
  range->addWidget(last_);
  layout->addLayout(range);
  WatchRange(first_, last_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  panels_[0]->SetColor({255, 0, 0});
  panels_[1]->SetColor({0, 0, 255});
  panels_[2]->SetColor({0, 255, 0});
  // Comes after the panels have their colours, since it copies the first one into the edits.
  // SetMode follows last because it updates the strip and needs the widgets above.
  SelectPanel(0);
  SetMode(static_cast<int>(GradationMode::TwoColorSymmetric));
}

bool GradationDialog::ShowWith(const GradationToolSettings& s) {
  // An open dialog keeps what the user has entered; the new settings are not applied.
  if (phase_ == ColorToolPhase::Shown) return false;
  SetMode(s.mode);
  // Settings count channels from 0 and the edits from 1, so 0..4 appears as 1..5. Poll subtracts
  // the 1 again.
  first_->setValue(s.first + 1);
  last_->setValue(s.last + 1);
  if (s.placed) PlaceAt(*this, s.placement);
  phase_ = ColorToolPhase::Shown;
  show();
  raise();
  return true;
}

GradationToolState GradationDialog::Poll() {
  GradationToolState state;
  state.phase = phase_;
  state.colors = Colors();
  // Never reports 0, so a reader can divide by the width.
  state.stripWidth = std::max(1, strip_->width());
  state.settings.mode = mode_->currentIndex();
  state.settings.first = first_->value() - 1;
  state.settings.last = last_->value() - 1;
  state.settings.placement = PlacementOf(*this);
  // The phase was copied into the state above, so this caller still gets ClosedOk or ClosedCancel
  // and the next one gets Hidden.
  if (phase_ == ColorToolPhase::ClosedOk || phase_ == ColorToolPhase::ClosedCancel)
    phase_ = ColorToolPhase::Hidden;
  return state;
}

void GradationDialog::HideQuietly() {
  // With the phase already Hidden and the base class called directly, no closing is recorded for
  // Poll.
  phase_ = ColorToolPhase::Hidden;
  QDialog::done(QDialog::Rejected);
}

void GradationDialog::done(int result) {
  // OK, Cancel, Escape and the window's close button all arrive here through accept() or reject().
  // Only a shown dialog records an outcome, and it does so before the base class hides the window
  // and emits its signals.
  if (phase_ == ColorToolPhase::Shown)
    phase_ = result == QDialog::Accepted ? ColorToolPhase::ClosedOk : ColorToolPhase::ClosedCancel;
  QDialog::done(result);
}

void GradationDialog::SelectPanel(int panel) {
  selected_ = std::clamp(panel, 0, 2);
  for (int i = 0; i < 3; ++i) panels_[i]->SetSelected(i == selected_);
  const RgbColor c = panels_[selected_]->Color();
  // Without the flag each setValue would store a mixed colour. Going from a red panel (255, 0, 0)
  // to a blue one (0, 0, 255), the first edit would set the blue panel to (0, 0, 0) on the way.
  updating_ = true;
  red_->setValue(c.r);
  green_->setValue(c.g);
  blue_->setValue(c.b);
  updating_ = false;
}

void GradationDialog::SetColor(RgbColor color) {
  panels_[selected_]->SetColor(color);
  // Selecting the same panel again copies the new colour into the edits. When the edits were the
  // source, their values do not change and no further signal follows.
  SelectPanel(selected_);
  Update();
}

void GradationDialog::SetMode(int mode) {
  // Also catches the -1 that a combo box reports when it has no current item.
  if (mode < 0 || mode >= kGradationModes) mode = 0;
  if (mode_->currentIndex() != mode) mode_->setCurrentIndex(mode);  // comes back here
  // Hiding a panel does not touch its colour, so it is back when a later mode shows the panel
  // again.
  panels_[1]->setVisible(mode >= static_cast<int>(GradationMode::TwoColor));
  panels_[2]->setVisible(mode == static_cast<int>(GradationMode::ThreeColor));
  // isVisibleTo(this) asks whether the panel would show with the dialog; isVisible() would be
  // false for every panel while the dialog itself is hidden.
  if (!panels_[selected_]->isVisibleTo(this)) SelectPanel(0);
  Update();
}

// The slider clamps the amount to -255..255, and its signal updates the strip; an unchanged value
// sends none.
void GradationDialog::SetWhite(int amount) { white_->setValue(amount); }

GradationSettings GradationDialog::Colors() const {
  GradationSettings s;
  s.mode = mode_->currentIndex();
  // Panels are read by position whatever the mode, so with two panels showing the second colour
  // travels as centre.
  s.left = panels_[0]->Color();
  s.centre = panels_[1]->Color();
  s.right = panels_[2]->Color();
  s.white = white_->value();
  return s;
}

void GradationDialog::Update() { strip_->SetColors(Colors()); }

}  // namespace qzt::shell
