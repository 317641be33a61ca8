#include "engine/timecode/TimecodeUnit.h"

#include "engine/Engine.h"

namespace qzt {

TimecodeUnit::TimecodeUnit(Engine& engine, AudioSystem* audio, TMtcThread* mtc)
    : engine_(engine), audio_(audio), mtc_(mtc), block_(new uint8_t[kCaptureRingSize]) {}

void TimecodeUnit::Initialise(int timeCodeType) {
  const int type = timeCodeType == TimeCodeMtc ? TimeCodeMtc : TimeCodeSmpte;
  std::unique_ptr<AudioStream> input, output;
  std::string error;
  if (type == TimeCodeSmpte && audio_ != nullptr && !input_ && !output_) {
    input = audio_->OpenInput(capture_);
    if (!input || !input->Start()) error = "audio input: " + audio_->LastError();
    output = audio_->OpenOutput(1, playback_);
    if (!output || !output->Start())
      error += (error.empty() ? "" : "; ") + std::string("audio output: ") + audio_->LastError();
  }
  engine_.WithLock([&](Composition&) {
    type_ = type;
    reader_.Initialise();
    genDigits_ = TimecodeDigits{};
    genRunning_ = false;
    if (input) input_ = std::move(input);
    if (output) output_ = std::move(output);
    inputReady_ = input_ && input_->Running();
    outputReady_ = output_ && output_->Running();
    audioError_ = error;
  });
}

void TimecodeUnit::Release() {
  std::unique_ptr<AudioStream> input, output;
  engine_.WithLock([&](Composition&) {
    StopReading();
    StopGenerator();
    inputReady_ = outputReady_ = false;
    input = std::move(input_);
    output = std::move(output_);
  });
  // Closed outside the engine mutex: closing waits for the audio thread.
  input.reset();
  output.reset();
}

void TimecodeUnit::QuarterFrame(uint8_t data) {
  engine_.WithLock([&](Composition&) {
    if (type_ == TimeCodeMtc && reader_.State().TcReading) reader_.QuarterFrame(data);
  });
}

// ---------------------------------------------------------------- the engine cycle

void TimecodeUnit::ReceiveStep(const EngineCycle&) {
  if (type_ != TimeCodeSmpte || !reader_.State().TcReading || !inputReady_) return;
  const std::size_t n = capture_.TakeBlocks(block_.get());
  if (n > 0) reader_.DecodeLtc(block_.get(), n);
}

void TimecodeUnit::DisplayStep(const EngineCycle&) { reader_.DisplayStep(); }

void TimecodeUnit::GeneratorStep(const EngineCycle&) {
  // A stopped generator has nothing to refill: a buffer that finishes meanwhile is left out,
  // and the next start drops it and queues every buffer afresh. Not asking also leaves a
  // null output unpumped (silence) until the start brings it up to date.
  if (type_ != TimeCodeSmpte || !genRunning_) return;
  for (int index = playback_.TakeFinished(); index >= 0; index = playback_.TakeFinished()) {
    AdvanceGeneratorFrame(genDigits_);
    reader_.MutableState().TcTime = TimeValueOfDigits(genDigits_, kGeneratorMaxFrame);
    writer_.Write(genDigits_, genLevel_, playback_.Buffer(index));
    playback_.Queue(index);
  }
}

// ---------------------------------------------------------------- reading

void TimecodeUnit::StartReading() {
  reader_.Start();
  if (type_ == TimeCodeSmpte) capture_.SetCapturing(true);
}

void TimecodeUnit::StopReading() {
  reader_.Stop();
  capture_.SetCapturing(false);
}

uint32_t TimecodeUnit::Time() const {
  TimeValue t = reader_.State().TcTime;
  return t < 0 ? 0u : static_cast<uint32_t>(t);
}

// ---------------------------------------------------------------- generating

void TimecodeUnit::SetGeneratorTime(uint32_t centiseconds) {
  const TimeValue t = static_cast<TimeValue>(centiseconds);
  reader_.MutableState().TcTime = t;
  // The generator sends 30 frames a second whatever rate the times are shown in.
  genDigits_ = DigitsOfTimeValue(t, kGeneratorMaxFrame + 1);
  if (type_ == TimeCodeMtc && mtc_ != nullptr) mtc_->SetTime(t);
}

void TimecodeUnit::SetGeneratorDigits(const TimecodeDigits& d) {
  genDigits_ = d;
  if (type_ == TimeCodeMtc && mtc_ != nullptr) mtc_->SetTime(TimeValueOfDigits(d, kGeneratorMaxFrame));
}

void TimecodeUnit::SetGenLevel(int level) { genLevel_ = level < 0 ? 0 : level > 100 ? 100 : level; }

bool TimecodeUnit::BeginGenerator() {
  if (type_ == TimeCodeMtc) {
    genRunning_ = true;
    if (mtc_ != nullptr) mtc_->SetRunning(true);
    return true;
  }
  if (!outputReady_) return false;
  playback_.Start();
  genRunning_ = true;
  return true;
}

void TimecodeUnit::StopGenerator() {
  if (type_ == TimeCodeMtc && mtc_ != nullptr) mtc_->SetRunning(false);
  if (!genRunning_) return;
  genRunning_ = false;
  if (type_ == TimeCodeSmpte) playback_.Stop();
}

uint32_t TimecodeUnit::GeneratorTime() const {
  if (type_ == TimeCodeMtc && mtc_ != nullptr) return static_cast<uint32_t>(mtc_->GetTime());
  return Time();
}

TimecodeView TimecodeUnit::View() const {
  TimecodeView v;
  const TimecodeReaderState& s = reader_.State();
  v.Type = type_;
  v.Reading = s.TcReading;
  v.Valid = s.TcValid;
  v.Generating = genRunning_;
  v.Generator = (type_ == TimeCodeMtc && mtc_ != nullptr) ? mtc_->Digits() : genDigits_;
  v.Received = s.Display;
  v.Level = s.TcLevel;
  v.GenLevel = genLevel_;
  v.MaxFrame = s.TcMaxFrame;
  v.Time = s.TcTime;
  return v;
}

}  // namespace qzt
