#pragma once
// TOptionDlg "システム設定": the tabbed dialog of the device-level settings. It holds no
// state of its own: every control calls the model and the dialog is redrawn from it. Made
// once and shown modally any number of times; "閉じる" closes it, there is no Cancel.
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTimer;
class QWidget;

namespace qzt {
class SystemSettings;
}

namespace qzt::shell {

class SystemSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit SystemSettingsDialog(SystemSettings& model, QWidget* parent = nullptr);

  // Shows the dialog drawn from the model (whose Show ran before) and waits for its close.
  void Run();
  // Draws every control from the model.
  void Redraw();

  // For tests: the controls by tab.
  QTabWidget* Tabs() const { return tabs_; }
  QButtonGroup* TimeUnitGroup() const { return timeUnit_; }
  QComboBox* OutputNet() const { return outNet_; }
  QComboBox* OutputSubNet() const { return outSub_; }
  QComboBox* OutputUniverse() const { return outUni_; }
  QLineEdit* OscPortEdit() const { return oscEdit_; }
  QPushButton* OscPortButton() const { return oscApply_; }
  QLabel* OscPortLabel() const { return oscPort_; }
  QListWidget* ServerList() const { return servers_; }
  QPushButton* UpServerButton() const { return serverUp_; }
  QCheckBox* ExChasePartBox() const { return exChase_; }
  QPushButton* CloseButton() const { return close_; }

 private:
  QWidget* MakeGeneralTab();
  QWidget* MakeDmxTab();
  QWidget* MakeInterfacesTab();
  QWidget* MakeClockTab();
  QWidget* MakeAdvancedTab();
  void RedrawGeneral();
  void RedrawDmx();
  void RedrawInterfaces();
  void RedrawClock();
  void RedrawAdvanced();
  // The enabled state of the buttons that follow a selection or a text.
  void UpdateActions();
  void TimerTick();
  void ShowNodeDetails();
  void OutputPortChanged();
  void InputPortChanged();
  void TestServer();
  // Runs a change and draws the dialog again; the redraw's own signals are not handled.
  template <typename F>
  void Change(F&& change);

  SystemSettings& model_;
  bool redrawing_ = false;
  QTabWidget* tabs_ = nullptr;
  QTimer* timer_ = nullptr;
  QPushButton* close_ = nullptr;

  // 全般
  QButtonGroup* timeCode_ = nullptr;
  QComboBox* area_ = nullptr;
  QLabel* areaLabel_ = nullptr;
  QButtonGroup* timeUnit_ = nullptr;
  QButtonGroup* contactMode_ = nullptr;
  QButtonGroup* inputWidth_ = nullptr;
  QCheckBox* autoStart_ = nullptr;
  QCheckBox* buzzer_ = nullptr;
  QCheckBox* askClose_ = nullptr;
  QCheckBox* holdBySpace_ = nullptr;

  // DMX
  QLabel* ipAddress_ = nullptr;
  QLabel* olaUniverses_ = nullptr;
  QComboBox* outNet_ = nullptr;
  QComboBox* outSub_ = nullptr;
  QComboBox* outUni_ = nullptr;
  QComboBox* inNet_ = nullptr;
  QComboBox* inSub_ = nullptr;
  QComboBox* inUni_ = nullptr;
  QListWidget* nodes_ = nullptr;
  QPushButton* nodeDetails_ = nullptr;

  // その他のインターフェイス
  QComboBox* comPort_ = nullptr;
  QComboBox* comBaud_ = nullptr;
  QComboBox* comParity_ = nullptr;
  QComboBox* comStop_ = nullptr;
  QCheckBox* clearRx_ = nullptr;
  QLabel* oscPort_ = nullptr;
  QLineEdit* oscEdit_ = nullptr;
  QPushButton* oscApply_ = nullptr;
  QComboBox* midiOut_ = nullptr;
  QComboBox* midiIn_ = nullptr;
  QComboBox* mscId_ = nullptr;

  // 時刻合わせ
  QListWidget* servers_ = nullptr;
  QLineEdit* serverEdit_ = nullptr;
  QPushButton* serverAdd_ = nullptr;
  QPushButton* serverDelete_ = nullptr;
  QPushButton* serverUp_ = nullptr;
  QPushButton* serverDown_ = nullptr;
  QCheckBox* useSntp_ = nullptr;
  QListWidget* log_ = nullptr;
  QPushButton* test_ = nullptr;

  // 高度な設定
  QCheckBox* exChase_ = nullptr;
  QPushButton* extendCues_ = nullptr;
  QPushButton* reduceCues_ = nullptr;
  QComboBox* dispInterval_ = nullptr;
};

}  // namespace qzt::shell

namespace qzt::shell {

template <typename F>
void SystemSettingsDialog::Change(F&& change) {
  if (redrawing_) return;
  change();
  Redraw();
}

}  // namespace qzt::shell
