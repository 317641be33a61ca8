#pragma once
// The DMX recorder as its management screen sees it; the application hands in the real
// recorder behind this.
#include <cstdint>
#include <string>

namespace qzt {

// What the header of a DMXHDR file says.
struct RecorderFileInfo {
  int32_t FrameSize = 0;
  int32_t Frames = 0;  // whole frames to play
};

class RecorderAccess {
 public:
  virtual ~RecorderAccess() = default;
  virtual bool Playing() const = 0;
  virtual bool Recording() const = 0;
  virtual bool WaitingForData() const = 0;
  // The last close ended a recording: a finished file waits to be saved.
  virtual bool Saved() const = 0;
  virtual bool FileOpen() const = 0;
  virtual int32_t CurrentFrame() const = 0;
  virtual int PeriodMs() const = 0;
  // The file played or recorded (with its folder), empty before the first open.
  virtual std::string FileName() const = 0;

  virtual void SetWaitingForData(bool waiting) = 0;
  virtual bool StartRecording(const std::string& path) = 0;
  virtual bool StartPlayback(const std::string& path) = 0;
  virtual void CloseRecorder() = 0;
  // False when the file is no DMXHDR file.
  virtual bool CheckFile(const std::string& path, RecorderFileInfo& info) const = 0;
  // The playback frame while playing, else the input frame (512 levels).
  virtual void CopyMonitorFrame(uint8_t out[512]) const = 0;
};

}  // namespace qzt
