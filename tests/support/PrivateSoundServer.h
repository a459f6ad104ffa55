#pragma once
// A sound server of the tests' own, in a scratch folder, with one null sink:
// PulseAudio (`pulseaudio -n`), or PipeWire with its PulseAudio server and
// WirePlumber on a private session bus, as a PipeWire desktop runs them.
// VELMORA_SOUND_SERVER=pipewire chooses PipeWire; PulseAudio otherwise.
// Clients reach either through PULSE_SERVER (see environment()). The
// real-sound tests and the sound benchmark use it.

#include "ChildProcess.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class PrivateSoundServer
{
public:
    enum class Kind { PulseAudio, PipeWire };

    // The server VELMORA_SOUND_SERVER asks for.
    static Kind chosen();
    static const char *name(Kind kind);
    // The programs `kind` needs that are not installed.
    static QStringList missingPrograms(Kind kind);

    // `folder` holds the socket, the runtime and configuration folders; it
    // must outlive the server. `sinkRate` is the null sink's rate; a PipeWire
    // graph runs at its own default rate (48 kHz), as on a desktop.
    PrivateSoundServer(Kind kind, QString folder, QString sink, int sinkRate);
    ~PrivateSoundServer();

    Kind kind() const { return m_kind; }
    // Starts the server (again, on the same socket after stop()); empty on
    // success, otherwise why not.
    QString start();
    // Ends the server at once, as a crash would: its clients lose it.
    void stop();
    bool answers() const;

    // PULSE_SERVER and the folders a client of this server (and pactl,
    // parec, pacat) needs; based on `base`.
    QProcessEnvironment environment(QProcessEnvironment base) const;
    QString socket() const { return m_socket; }
    QString sink() const { return m_sink; }
    // What the server wrote to its standard output and error.
    QString log() const;

private:
    QString startPulseAudio();
    QString startPipeWire();
    QString waitUntilAnswering(const QString &program);
    Child &spawn(const QString &program, const QStringList &args);

    Kind m_kind;
    QString m_folder;
    QString m_sink;
    int m_sinkRate;
    QString m_socket;
    QString m_bus; // PipeWire's private session bus
    std::vector<std::unique_ptr<Child>> m_processes;
};
