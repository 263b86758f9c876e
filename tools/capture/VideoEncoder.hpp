// VideoEncoder: an ffmpeg child process that turns the raw RGB frames piped
// to it into H.264 video, muxed with the tune as AAC in an MP4 file. Frame i
// is given the time i / fps and the tune starts at tuneStart seconds (0 for
// the whole show), so picture and music stay aligned; the file is cut to
// exactly frames / fps seconds. Lives for
// one capture: frames are written in order, then finish() or the destructor.
#pragma once

#include "OutputFile.hpp"

#include <cstdint>
#include <string>
#include <sys/types.h>

class VideoEncoder {
public:
    // Starts ffmpeg writing to the output's temp file. Throws CaptureError
    // when ffmpeg can't be started.
    VideoEncoder(OutputFile& output, const std::string& tunePath, int width, int height,
                 double fps, long frames, double tuneStart = 0.0);
    // Without finish(): stops ffmpeg and leaves nothing under the output's name.
    ~VideoEncoder();

    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // One frame of width * height * 3 bytes, top row first. Throws
    // CaptureError when ffmpeg has stopped reading.
    void write(const uint8_t* rgb);
    // Waits for ffmpeg and renames the file into place. Throws CaptureError
    // with ffmpeg's last message when it failed.
    void finish();

    // True when an ffmpeg program is on the PATH.
    static bool available();

private:
    int stop();
    std::string lastErrorLine() const;

    OutputFile& output;
    size_t frameBytes;
    pid_t child = -1;
    int pipeFd = -1;
    int logFd = -1;
    int slot = -1;
};
