#pragma once
// The messages, questions and prompts of the cue program editor, and the menu of the less
// common cue types.
#include <cstdint>

#include "showdata/Records.h"

namespace qzt {

inline constexpr const char* kCueSavingMessage = "データ保存中...";
inline constexpr const char* kCueSaveFailedMessage = "保存に失敗しました";
inline constexpr const char* kCueOutOfRange = "範囲を超えています";
inline constexpr const char* kCueNoBlock = "範囲が未指定です";
inline constexpr const char* kCueTooManyLines = "最大行数を超過";
inline constexpr const char* kCueBadTime = "不正な時間です";
inline constexpr const char* kCueEmptyChase = "サイズが０です";
inline constexpr const char* kCueNoFreeScene = "これ以上登録できません";
inline constexpr const char* kCueEmptyText = "テキストが空です";
inline constexpr const char* kCueBadFormat = "不正な書式です";
inline constexpr const char* kCueNoUndoMessage = "これ以上戻せません";
inline constexpr const char* kCueFileUnreadable = "データファイルが読み込めません";
inline constexpr const char* kCueReading = "読み込み中...";
inline constexpr const char* kCueReadDone = "読み込み完了";
inline constexpr const char* kCueNoReversal = "  異常ありません  ";
inline constexpr const char* kCueSearchDirection = "検索方向を指定してください";
inline constexpr const char* kCueFound = "  見つかりました";
inline constexpr const char* kCueNotFound = "  見つかりません";

inline constexpr const char* kCueAskRenumberReversal = "行No.逆転。これ以降をReNo.しますか?";
inline constexpr const char* kCueAskCopy = "  複写しますか?  ";
inline constexpr const char* kCueAskCut = "  指定範囲切取り ?  ";
inline constexpr const char* kCueAskSort = "時間ソートを行いますか ?";
inline constexpr const char* kCueAskDeleteLine = "この行を削除しますか ?";
inline constexpr const char* kCueAskRenumber = "キューのリナンバーを行いますか ?";
inline constexpr const char* kCueAskDeleteNumbered = "キューNo.ごと行削除 ?";
inline constexpr const char* kCueAskInsertContents = "  内容挿入 ?  ";
inline constexpr const char* kCueAskDeleteContents = "  内容削除 ?  ";
inline constexpr const char* kCueAskNewScene = "新規シーン ?";
inline constexpr const char* kCueAskRead = "読み込んでいいですか?";
inline constexpr const char* kCueAskBlackout = "暗転してもいいですか ?";

// Test mode and time capture.
inline constexpr const char* kCueTestHeader = "  テスト実行中";
inline constexpr const char* kCueInternalClockHeader = " 内ｸﾛｯｸ ";
inline constexpr const char* kCueTimecodeHeader = "ﾀｲﾑｺｰﾄﾞ ";
inline constexpr const char* kCueTestBar = "$$$$ 前行| 次行|$$$ 暗転|ヘルプ| 終了";
inline constexpr const char* kCueInternalCaptureBar = "$$$$$$ 休止| 再開|$ 暗転|$ 停止";
inline constexpr const char* kCueTimecodeCaptureBar = "$$$$$$$$$ 暗転|$ 停止";
inline constexpr const char* kCuePromptCaptureStart = "開始時間(xx:xx:xx.";

inline constexpr const char* kCuePromptProgram = "プログラムNo.=";
inline constexpr const char* kCuePromptName = "プログラム名=";
inline constexpr const char* kCuePromptCopy = "複写プログラムNo.=";
inline constexpr const char* kCuePromptRead = "読み込みプログラムNo.=";
inline constexpr const char* kCuePromptSearchScene = "検索シーンNo.= ";
inline constexpr const char* kCuePromptSearchChase = "検索チェイスNo.= ";

inline constexpr const char* kCueImportTitle = "タイムのインポート";
inline constexpr const char* kCueImportFilter = "タイムテキスト (*.txt)|*.TXT|すべてのファイル|*.*";

inline constexpr const char* kCueOtherTypesTitle = "その他のキュータイプ";
inline constexpr const char* kCueSoundMenuTitle = "サウンドの選択";
inline constexpr const char* kCueRecordingMenuTitle = "DMXHDR再生ファイルの選択";

struct CueTypeChoice {
  const char* text;
  int16_t type;
};
// In menu order; the last item is offered on line 0 only.
inline constexpr CueTypeChoice kCueOtherTypes[] = {
    {"MIDIﾏｼﾝｺﾝﾄﾛｰﾙ: STOP ", CueTypeMmcStop},
    {"MIDIﾏｼﾝｺﾝﾄﾛｰﾙ: DEFPLAY", CueTypeMmcDeferredPlay},
    {"MIDIﾏｼﾝｺﾝﾄﾛｰﾙ: LOCATE", CueTypeMmcLocate},
    {"MIDIﾏｼﾝｺﾝﾄﾛｰﾙ: PLAY", CueTypeMmcPlay},
    {"MIDIメッセージ", CueTypeMidi},
    {"LD/DVDﾌﾟﾚｰﾔｰ : STOP ", CueTypePlayerStop},
    {"LD/DVDﾌﾟﾚｰﾔｰ : PLAY ", CueTypePlayerPlay},
    {"LD/DVDﾌﾟﾚｰﾔｰ : SEARCH ", CueTypePlayerSearch},
    {"DVD-V730     : Power ON", CueTypeV730On},
    {"DVD-V730     : Power OFF", CueTypeV730Off},
    {"Projector    : PON", CueTypeProjectorOn},
    {"Projector    : POF", CueTypeProjectorOff},
    {"XV-S1100", CueTypeXvs1100},
    {"RS-232C 文字列送出", CueTypeSerialText},
    {"RS-232C ﾊﾞｲﾅﾘｰ送出", CueTypeSerialBinary},
    {"接点出力", CueTypeContactOut},
    {"接点入力動作", CueTypeContactAction},
    {"接点入力", CueTypeContactEnable},
    {"DMXHDR再生", CueTypeDmxPlay},
    {"サウンド再生", CueTypeSound},
    {"同期サウンド指定", CueTypeSyncSound},
};

}  // namespace qzt
