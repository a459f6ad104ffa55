#pragma once
// What the player asks of a media engine. Every call comes from the UI
// thread. Getters change nothing: what playback did by itself (a track heard
// to its end, the next file begun) is taken in by poll(), which the player's
// tick calls, and by every command. The player is tested against a scripted
// implementation of this interface, the program uses MediaPlayer.

#include <QString>

#include <functional>

class IMediaEngine
{
public:
    // Play states; the numbers are the ones the player's status logic has
    // always compared with, so they stay.
    enum State : int {
        StateStopped = 0,
        StatePaused = 1,
        StatePlaying = 2,
        StateNoFile = 6, // nothing opened, or the last file could not be opened
    };

    virtual ~IMediaEngine() = default;

    // Takes in what playback did by itself since the last look: a track heard
    // to its end stops (back at 0), the next file begun becomes the current
    // one (takeMovedOn), a lost sound device is replaced.
    virtual void poll() { }

    // The path last set, also when it could not be opened; the empty text if none was ever set.
    virtual QString FileName() const = 0;
    // Opens the file and makes it the current media, stopped at 0; never starts
    // playback. Whatever played before stops. A file that cannot be opened
    // leaves no file opened (state 6, position and duration 0). A file that
    // opens within a moment is open on return; a slower one (a cold disk, a
    // stalled network folder, a long MIDI file) goes on opening while the call
    // returns: see opening().
    virtual void setFileName(const QString &path) = 0;
    // True while the file last set is still being opened. Meanwhile the state
    // is the one asked for (stopped; playing after Play, paused after Pause),
    // position, duration and lastError() are 0 and empty, and Play starts the
    // file once it is open. When the open ends, either way, the callback given
    // to setOpenedCallback runs on the UI thread.
    virtual bool opening() const { return false; }
    virtual void setOpenedCallback(std::function<void()> /*opened*/) { }

    // The file to follow the current one without a gap when it plays to its
    // end; the empty text for none. The engine opens it ahead of time; one
    // that cannot be opened is as none. Setting the file name forgets it.
    virtual void setNextFileName(const QString & /*path*/) { }
    // True once after poll() found that playback moved on by itself into the
    // file named by setNextFileName: FileName(), Duration() and
    // CurrentPosition() then describe that file.
    virtual bool takeMovedOn() { return false; }

    // Starts the opened file; after Pause resumes where it paused, after Stop
    // starts from the current position. Does nothing with no file opened.
    virtual void Play() = 0;
    virtual void Pause() = 0;
    // Halts playback and returns to the start.
    virtual void Stop() = 0;
    // 0 stopped, 1 paused, 2 playing, 6 no file opened. A file that has
    // played to its last frame by itself, with no next file, is stopped with
    // its position back at 0 from the next poll() on.
    virtual State PlayState() const = 0;

    // Seconds from the start of what the listener hears; 0 with no file opened.
    virtual double CurrentPosition() const = 0;
    // Moves playback there (clamped to [0, Duration()]) without changing the state.
    virtual void setCurrentPosition(double seconds) = 0;
    // Exact length of the opened file in seconds; 0 with no file opened.
    virtual double Duration() const = 0;

    // Volume in hundredths of a decibel, -3000 (quietest) .. 0 (loudest);
    // values outside are clamped. Gain = 10^(volume / 2000).
    virtual void setVolume(int hundredthsDb) = 0;
    virtual int Volume() const = 0;
    // Balance -3000 .. 3000 (clamped), 0 centre. A positive value attenuates
    // the left channel by value/100 dB, a negative one the right channel.
    virtual void setBalance(int balance) = 0;
    virtual int Balance() const = 0;

    // Engine options by number. Start-up sets three of them, as it always
    // has: 1017 false, 1018 true, 1107 true. This engine only keeps them:
    // none changes playback, and opening a file never starts it whatever
    // they say. They stay so that start-up's calls, and the tests that hold
    // it to them, stay as they are.
    virtual void setOption(int id, bool value) = 0;
    virtual bool option(int id) const = 0;

    // Why the last setFileName() left no file opened, in a few words for the
    // user ("file not found", "not playable audio"...); empty when it opened.
    virtual QString lastError() const { return {}; }
    // A message for the user that came up since the last call (the sound
    // output was lost, or is back); empty when there is none. The window shows
    // it for a while, without a box to click away.
    virtual QString takeNotice() { return {}; }
    // Ends sound for good, before the process ends: the sound server sees the
    // stream close, and nothing is played afterwards.
    virtual void closeOutput() { }
};
