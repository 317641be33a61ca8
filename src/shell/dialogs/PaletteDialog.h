#pragma once
// TPaletteDlg "色指定パレット": a colour picked from the built-in field or the user's
// picture, the R, G, B values and the brightness, the fixtures' bit mode and interval and the
// channel range. Shown without blocking the editor, which reads State() on every tick.
#include <QDialog>

#include "screens/editors/SceneColorTools.h"

class QComboBox;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace qzt::shell {

class ColorFieldWidget;
class ColorPanel;

class PaletteDialog : public QDialog {
  Q_OBJECT
 public:
  explicit PaletteDialog(QWidget* parent = nullptr);

  // Shows the dialog with these settings; false while it is shown.
  bool ShowWith(const PaletteToolSettings& settings);
  // What the editor needs now; a closing and a picture change are reported once.
  PaletteToolState Poll();
  // Closes without a report.
  void HideQuietly();

  // For tests and the editor: the colour picked before the brightness.
  void SetPicked(RgbColor color);
  void SetBrightness(int amount);
  // Loads the user picture (absolute name); false when it does not load.
  bool LoadPicture(const QString& path);

 protected:
  void done(int result) override;

 private:
  void ChoosePicture();
  void Update();
  PaletteToolSettings Settings() const;

  QTabWidget* tabs_;
  ColorFieldWidget* standard_;
  ColorFieldWidget* user_;
  QSpinBox* red_;
  QSpinBox* green_;
  QSpinBox* blue_;
  QSlider* brightness_;
  QSpinBox* level_;
  ColorPanel* pickedPanel_;
  ColorPanel* outputPanel_;
  QComboBox* bit_;
  QSpinBox* interval_;
  QSpinBox* first_;
  QSpinBox* last_;
  ColorToolPhase phase_ = ColorToolPhase::Hidden;
  QString imagePath_;
  bool imageChanged_ = false;
  bool updating_ = false;
};

}  // namespace qzt::shell
