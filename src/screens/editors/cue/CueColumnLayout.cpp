#include "screens/editors/cue/CueColumnLayout.h"

#include <initializer_list>
#include <vector>

#include "showdata/Records.h"

namespace qzt {
namespace {

using F = CueField;

constexpr const char* kBarCueNo =
    " ﾌﾟﾛ選| 名前| 複写|ﾓｰﾄﾞ換| 選択| 確定|切取り| 貼付|行挿入|行削除|ヘルプ|メﾆｭｰ";
constexpr const char* kBarTime =
    " +ｼﾌﾄ| -ｼﾌﾄ|$逆ﾁｪｯｸ|内取込|TC取込|ソート|ｲﾝﾎﾟｰﾄ|行挿入|行削除|ヘルプ|メﾆｭｰ";
constexpr const char* kBarType =
    " ｼｰﾝ| ﾁｪｲｽ|その他| ｺﾒﾝﾄ|テスト|$$区切り|行挿入|行削除|ヘルプ|メﾆｭｰ";
constexpr const char* kBarScenePart =
    "ﾊﾟｰﾄ A|ﾊﾟｰﾄ B|ﾊﾟｰﾄ C|ﾊﾟｰﾄ D|ﾊﾟｰﾄ E|$$$行挿入|行削除|ヘルプ|メﾆｭｰ";
constexpr const char* kBarChasePart = "ﾊﾟｰﾄ A|ﾊﾟｰﾄ B|ﾊﾟｰﾄ C|$$$$$行挿入|行削除|ヘルプ|メﾆｭｰ";
constexpr const char* kBarCurve5 =
    " ﾉｰﾏﾙ|Ａｶｰﾌﾞ|Ｃｶｰﾌﾞ|Ｓｶｰﾌﾞ|重ｶｰﾌﾞ|$$$行挿入|行削除|ヘルプ|メﾆｭｰ";
constexpr const char* kBarCurve4 = " ﾉｰﾏﾙ|Ａｶｰﾌﾞ|Ｃｶｰﾌﾞ|Ｓｶｰﾌﾞ|$$$$行挿入|行削除|ヘルプ|メﾆｭｰ";
constexpr const char* kBarScene = "$$ 一覧| 検索|テスト|$$ｼｰﾝ編|行挿入|行削除|ヘルプ|メﾆｭｰ";
constexpr const char* kBarChase = "$$ 一覧| 検索|テスト|$$ﾁｪｲｽ編|行挿入|行削除|ヘルプ|メﾆｭｰ";
constexpr const char* kBarTimes = "$$$$テスト|$$$行挿入|行削除|ヘルプ|メﾆｭｰ";
constexpr const char* kBarDirection = " 正順| 逆順|ﾗﾝﾀﾞﾑ|$テスト|$$$行挿入|行削除|ヘルプ|メﾆｭｰ";
constexpr const char* kBarPlayMode = "ループ| 一回| 保持|$$テスト|$$$行挿入|行削除|ヘルプ|メﾆｭｰ";
constexpr const char* kBarContactOut = " ＯＮ|ＯＦＦ|パルス|$テスト|$$$行挿入|行削除|ヘルプ|メﾆｭｰ";
constexpr const char* kBarContactIn = " 禁止| 有効|$$テスト|$$$行挿入|行削除|ヘルプ|メﾆｭｰ";
constexpr const char* kBarMidiStatus = "NoteON|NotOFF|CtlChg|PrgChg|テスト|$$$行挿入|行削除|ヘルプ|メﾆｭｰ";
constexpr const char* kBarAddress = "AllChn|$$$テスト|$$$行挿入|行削除|ヘルプ|メﾆｭｰ";
constexpr const char* kBarText = " 入力|$$$$$$$行挿入|行削除|ヘルプ|メﾆｭｰ";
constexpr const char* kBarFile = " 選択|$$$$$$$行挿入|行削除|ヘルプ|メﾆｭｰ";
constexpr const char* kBarRepeat = "ループ| 一回|$$$$$$行挿入|行削除|ヘルプ|メﾆｭｰ";
constexpr const char* kBarLinesOnly = "$$$$$$$$行挿入|行削除|ヘルプ|メﾆｭｰ";

int TypeFieldWidth(int16_t type) {
  switch (type) {
    case CueTypeEmpty:
    case CueTypeBlank:
    case CueTypeComment:
    case CueTypeScene:
    case CueTypeChase:
    case CueTypeChaseFade:
    case CueTypeMidi: return 4;
    case CueTypeContactOut:
    case CueTypeContactEnable: return 8;
    case CueTypeTriggerSeparator: return 16;
    default: return 12;
  }
}

// The fields after the type field, by Type; nullptr for a Type without a table row.
std::vector<CueFieldPlace> KindFields(int16_t type) {
  switch (type) {
    case CueTypeEmpty:
    case CueTypeBlank:
    case CueTypeTriggerSeparator: return {};
    case CueTypeScene:
      return {{F::Part, 26, 1}, {F::FadeTime, 31, 5}, {F::PartCurve, 37, 1},
              {F::Scene, 42, 4, 0}, {F::Scene, 47, 4, 1}, {F::Scene, 52, 4, 2}};
    case CueTypeChase:
      return {{F::Part, 26, 1},      {F::FadeTime, 31, 5},  {F::PartCurve, 37, 1},
              {F::Chase, 42, 3},     {F::StepTime, 49, 5},  {F::CrossTime, 58, 4},
              {F::StepCurve, 63, 1}, {F::Direction, 65, 1}, {F::PlayMode, 67, 1}};
    case CueTypeChaseFade:
      return {{F::Part, 26, 1}, {F::FadeTime, 31, 5}, {F::PartCurve, 37, 1}, {F::Chase, 42, 3}};
    case CueTypeContactOut:
    case CueTypeContactEnable: {
      static constexpr int kX[8] = {29, 33, 37, 41, 46, 50, 54, 58};
      std::vector<CueFieldPlace> fields;
      const F kind = type == CueTypeContactOut ? F::ContactOut : F::ContactIn;
      for (int i = 0; i < 8; ++i) fields.push_back({kind, kX[i], 3, i});
      return fields;
    }
    case CueTypeContactAction: return {{F::InputNumber, 37, 3}};
    case CueTypeComment: return {{F::CommentText, 37, 16}};
    case CueTypeMmcStop:
    case CueTypeMmcPlay: return {{F::MmcId, 36, 3}};
    case CueTypeMmcDeferredPlay:
    case CueTypeMmcLocate:
      return {{F::MmcId, 36, 3}, {F::MmcHours, 43, 2}, {F::MmcMinutes, 46, 2},
              {F::MmcSeconds, 49, 2}, {F::MmcFrames, 52, 2}};
    case CueTypeMidi:
      return {{F::MidiStatus, 26, 7}, {F::MidiChannel, 38, 2}, {F::MidiData1, 46, 3},
              {F::MidiData2, 50, 3}};
    case CueTypePlayerStop:
    case CueTypePlayerPlay:
    case CueTypeProjectorOn:
    case CueTypeProjectorOff: return {{F::Port, 37, 1}};
    case CueTypePlayerSearch: return {{F::Port, 37, 1}, {F::PlayerFrame, 43, 7}};
    case CueTypeV730On:
    case CueTypeV730Off: return {{F::Address, 37, 1}};
    case CueTypeXvs1100: return {{F::Port, 37, 1}, {F::XvOperation, 42, 3}, {F::XvParameter, 50, 6}};
    case CueTypeSerialText: return {{F::Port, 37, 1}, {F::SerialText, 43, 15}};
    case CueTypeSerialBinary: return {{F::Port, 37, 1}, {F::SerialBytes, 42, 26}};
    case CueTypeSound:
    case CueTypeSyncSound: return {{F::SoundFile, 38, 16}};
    case CueTypeDmxPlay: return {{F::RecordingFile, 38, 15}, {F::RecordingRepeat, 58, 2}};
    default: return {};
  }
}

bool IsKnownType(int16_t type) {
  switch (type) {
    case CueTypeEmpty: case CueTypeBlank: case CueTypeComment: case CueTypeTriggerSeparator:
    case CueTypeScene: case CueTypeChase: case CueTypeChaseFade: case CueTypeContactOut:
    case CueTypeContactEnable: case CueTypeContactAction: case CueTypeSerialText:
    case CueTypeSerialBinary: case CueTypePlayerStop: case CueTypePlayerPlay:
    case CueTypePlayerSearch: case CueTypeMidi: case CueTypeMmcStop:
    case CueTypeMmcDeferredPlay: case CueTypeMmcLocate: case CueTypeMmcPlay:
    case CueTypeProjectorOn: case CueTypeProjectorOff: case CueTypeV730On: case CueTypeV730Off:
    case CueTypeXvs1100: case CueTypeSound: case CueTypeSyncSound: case CueTypeDmxPlay:
      return true;
    default: return false;
  }
}

}  // namespace

int CueFieldCount(int16_t type) {
  if (!IsKnownType(type)) return 6;
  return 6 + static_cast<int>(KindFields(type).size());
}

CueFieldPlace CueFieldAt(int16_t type, int field) {
  switch (field) {
    case 0: return {F::CueNo, 0, 6};
    case 1: return {F::Hours, 7, 2};
    case 2: return {F::Minutes, 10, 2};
    case 3: return {F::Seconds, 13, 2};
    case 4: return {F::Fraction, 16, 2};
    case 5: return {F::Type, 20, TypeFieldWidth(type)};
    default: break;
  }
  const std::vector<CueFieldPlace> fields = KindFields(type);
  if (field < 6 || field - 6 >= static_cast<int>(fields.size())) return {F::CueNo, 0, 6};
  return fields[field - 6];
}

std::string CueFieldKeyBar(int16_t type, int field, bool exChasePart) {
  const CueFieldPlace place = CueFieldAt(type, field);
  const bool chaseLine = type == CueTypeChase || type == CueTypeChaseFade;
  switch (place.kind) {
    case F::CueNo: return kBarCueNo;
    case F::Hours:
    case F::Minutes:
    case F::Seconds:
    case F::Fraction: return kBarTime;
    case F::Type: return kBarType;
    case F::Part: return !chaseLine || exChasePart ? kBarScenePart : kBarChasePart;
    case F::PartCurve: return chaseLine ? kBarCurve4 : kBarCurve5;
    case F::StepCurve: return kBarCurve5;
    case F::Scene: return kBarScene;
    case F::Chase: return kBarChase;
    case F::FadeTime:
    case F::StepTime:
    case F::CrossTime: return kBarTimes;
    case F::Direction: return kBarDirection;
    case F::PlayMode: return kBarPlayMode;
    case F::ContactOut: return kBarContactOut;
    case F::ContactIn: return kBarContactIn;
    case F::MidiStatus: return kBarMidiStatus;
    case F::Address: return kBarAddress;
    case F::CommentText:
    case F::SerialText:
    case F::SerialBytes:
    case F::XvOperation: return kBarText;
    case F::SoundFile:
    case F::RecordingFile: return kBarFile;
    case F::RecordingRepeat: return kBarRepeat;
    case F::InputNumber: return kBarLinesOnly;
    case F::Port:
      return type == CueTypeSerialText || type == CueTypeSerialBinary || type == CueTypeXvs1100
                 ? ""
                 : kBarLinesOnly;
    default: return "";
  }
}

int CueFieldAtColumn(int16_t type, int x) {
  int found = 0;
  const int count = CueFieldCount(type);
  for (int f = 0; f < count; ++f)
    if (CueFieldAt(type, f).x < x) found = f;
  return found;
}

bool CueFieldStartsTest(int16_t type, int field) {
  if (field == 5 || field == 7 || field == 9 || field == 10 || field == 11) return field < CueFieldCount(type);
  switch (CueFieldAt(type, field).kind) {
    case CueField::ContactOut:
    case CueField::ContactIn:
    case CueField::Direction:
    case CueField::PlayMode:
    case CueField::MidiStatus:
    case CueField::Address: return field >= 6;
    default: return false;
  }
}

}  // namespace qzt
