#pragma once
// The texts of the system settings dialog: caption, tabs, group and control labels and the
// fixed item lists. The desktop draws them; the model decides what is selected and enabled.
#include <array>

namespace qzt::settings_text {

inline constexpr const char* kCaption = "システム設定";
inline constexpr int kClientWidth = 552;
inline constexpr int kClientHeight = 440;
inline constexpr int kNodeTimerMs = 100;
inline constexpr int kHelpContext = 1008;

inline constexpr std::array<const char*, 5> kTabs = {
    "全般", "DMX", "その他のインターフェイス", "時刻合わせ", "高度な設定"};

inline constexpr const char* kCloseButton = "閉じる";
inline constexpr const char* kHelpButton = "ヘルプ";
// Reported with the path of a file that could not be written.
inline constexpr const char* kSaveFailed = "保存に失敗しました: ";

// --- 全般 ---
inline constexpr const char* kTimeCodeGroup = "タイムコード";
inline constexpr std::array<const char*, 2> kTimeCodeItems = {"SMPTE", "MTC"};
inline constexpr const char* kAreaGroup = "地域";
inline constexpr const char* kTimeUnitGroup = "タイム表示";
inline constexpr std::array<const char*, 4> kTimeUnitItems = {"0.1秒", "24fps", "25fps", "30fps"};
inline constexpr const char* kContactModeGroup = "接点入力モード";
inline constexpr std::array<const char*, 2> kContactModeItems = {"8", "128"};
inline constexpr const char* kInputWidthGroup = "接点入力検出幅";
inline constexpr std::array<const char*, 2> kInputWidthItems = {"通常", "低感度"};
inline constexpr const char* kAutoStartBox = "オートスタート有効";
inline constexpr const char* kBuzzerBox = "警告音";
inline constexpr const char* kAskCloseBox = "プログラムの終了確認有り";
inline constexpr const char* kHoldBySpaceBox = "外部トリガー実行時にSPACEキーでホールド";

// --- DMX ---
inline constexpr const char* kArtnetGroup = "ArtNet";
inline constexpr const char* kIpAddressPrefix = "IPアドレス: ";
inline constexpr const char* kOutputPortGroup = "出力ポート";
inline constexpr const char* kInputPortGroup = "入力ポート";
inline constexpr const char* kNetLabel = "Net";
inline constexpr const char* kSubNetLabel = "Sub-Net";
inline constexpr const char* kUniverseLabel = "Universe";
inline constexpr const char* kOlaPrefix = "OLA: ";
inline constexpr const char* kOlaOff = "使用しない";
inline constexpr const char* kOlaOutput = "出力 ユニバース ";
inline constexpr const char* kOlaInput = "入力 ユニバース ";
inline constexpr const char* kScanButton = "スキャン";
inline constexpr const char* kNodeDetailsButton = "詳細";
inline constexpr int kNetItems = 128;  // "0" .. "127"
inline constexpr int kNibbleItems = 16;  // "0" .. "F"

// --- その他のインターフェイス ---
inline constexpr const char* kSerialGroup = "RS-232";
inline constexpr const char* kSerialPortLabel = "ポート";
inline constexpr const char* kBaudLabel = "ボーレート";
inline constexpr const char* kParityLabel = "パリティ";
inline constexpr const char* kStopLabel = "ストップ";
inline constexpr std::array<const char*, 9> kBaudItems = {
    "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200", "< 無効 >"};
inline constexpr std::array<const char*, 3> kParityItems = {"NON", "EVEN", "ODD"};
inline constexpr std::array<const char*, 2> kStopItems = {"1", "2"};
inline constexpr const char* kClearRxDataBox = "受信データを空読み";
inline constexpr const char* kOscGroup = "OSC";
inline constexpr const char* kOscPortLabel = "ポート(UDP)=";
inline constexpr const char* kOscArrow = "←";
inline constexpr const char* kOscApplyButton = "適用";
inline constexpr const char* kMidiGroup = "MIDI";
inline constexpr const char* kMidiOutLabel = "出力デバイス";
inline constexpr const char* kMidiInLabel = "入力デバイス";
inline constexpr const char* kMscIdLabel = "機器ID(MSC)";
inline constexpr int kMscIdItems = 112;  // "0" .. "111"

// --- 時刻合わせ ---
inline constexpr const char* kServerListLabel = "SNTPサーバ一覧";
inline constexpr const char* kAddServerButton = "追加";
inline constexpr const char* kDeleteServerButton = "削除";
inline constexpr const char* kUpServerButton = "上へ";
inline constexpr const char* kDownServerButton = "下へ";
inline constexpr const char* kUseSntpBox = "時刻修正にSNTPサーバを使用する";
inline constexpr const char* kTestServerButton = "テスト";
inline constexpr const char* kClearLogButton = "クリア";

// --- 高度な設定 ---
inline constexpr const char* kExtensionGroup = "拡張";
inline constexpr const char* kExtensionWarning =
    "DOS版データの編集に使用している場合、以下の拡張は行わないでください。";
inline constexpr const char* kExChasePartBox = "チェイスのパート数を5に拡張";
inline constexpr const char* kExChasePartNote = "※拡張したD、Eパートは、DOS版では正常に実行されません";
inline constexpr const char* kExtendCuesButton = "最大キューを9999に拡張";
inline constexpr const char* kReduceCuesButton = "最大キューを2000に縮小";
inline constexpr const char* kCueNote = "※9999に拡張するとDOS版とのデータの互換性が無くなります";
inline constexpr const char* kOtherGroup = "その他";
inline constexpr const char* kDisplayIntervalLabel = "画面更新周期";
inline constexpr const char* kDisplayIntervalUnit = "ms";
inline constexpr std::array<int, 5> kDisplayIntervals = {50, 60, 80, 100, 200};

}  // namespace qzt::settings_text
