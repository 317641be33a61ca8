#pragma once
// TGradDlg "グラデーション": one to three colours blended across a strip by the chosen mode,
// lightened or darkened by the white slider, spread over the RGB fixtures of a channel
// range. Shown without blocking the editor, which reads State() on every tick.
#include <QDialog>

#include "screens/editors/SceneColorTools.h"

class QComboBox;
class QSlider;
class QSpinBox;

namespace qzt::shell {

class ColorFieldWidget;
class ColorPanel;
class GradationStripWidget;

class GradationDialog : public QDialog {
  Q_OBJECT
 public:
  explicit GradationDialog(QWidget* parent = nullptr);

  bool ShowWith(const GradationToolSettings& settings);
  // What the editor needs now; a closing is reported once.
  GradationToolState Poll();
  void HideQuietly();

  // The panel (0 left, 1 centre, 2 right) the R, G, B edits and the field act on.
  void SelectPanel(int panel);
  void SetColor(RgbColor color);  // of the selected panel
  void SetMode(int mode);
  void SetWhite(int amount);

 protected:
  void done(int result) override;

 private:
  void Update();
  GradationSettings Colors() const;

  QComboBox* mode_;
  ColorPanel* panels_[3];
  ColorFieldWidget* field_;
  QSpinBox* red_;
  QSpinBox* green_;
  QSpinBox* blue_;
  QSlider* white_;
  GradationStripWidget* strip_;
  QSpinBox* first_;
  QSpinBox* last_;
  int selected_ = 0;
  ColorToolPhase phase_ = ColorToolPhase::Hidden;
  bool updating_ = false;
};

}  // namespace qzt::shell
