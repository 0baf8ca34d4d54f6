// Plays the printer against a running sarvikd over a pseudo-terminal: opens a medium and a report
// copy, sends the text in full 2,064-byte frames one at a time with their answers, closes the copy
// and polls its digest. Prints the text rate and the archiver's resident memory.
//
//   bench_archiver_link [megabytes=200] [path to sarvikd]

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include "tervio-sim/PrinterFrames.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Must match the "Frame key" written into the daemon's settings below. Otherwise the daemon would
// reject the sealed frames.
constexpr char Key[] = "Pelvaro-Benchkey";
// The number of frames comes from the megabyte argument, truncated to whole frames. For 200 MB
// that is 200e6 / 2064 = 96,899 frames, so 199,999,536 bytes are announced and sent.
constexpr int TextPerFrame = 2064;
// Timeout for each poll while an answer is being read, not for the answer as a whole.
constexpr int AnswerWaitMs = 5000;
// VmRSS is read on frame 0 and on every 500th frame after it, which keeps /proc reads out of most
// timed iterations.
constexpr int RssEvery = 500;

// The printer end of the link. It writes frames to the pseudo-terminal's master side; the daemon
// has the slave side open as its port.
struct TPrinter
{
    int fd = -1;
    TervioLink::TFrameCodec codec{QByteArrayView(Key, 16)};

    // One flag drives both sealing arguments of Command. Only the 0x0001, 0x7FFF and 0x0006 frames
    // are sent unsealed.
    QByteArray Frame(quint16 command, const QByteArray &payload, bool seal) const
    {
        return codec.Command(command, payload, seal, seal);
    }
    // Sends a frame and reads an answer of answerSize bytes; empty on timeout.
    QByteArray Exchange(const QByteArray &frame, int answerSize) const
    {
        // write can accept fewer bytes than asked, so the loop keeps going until the whole frame
        // is out. An error or a zero-byte write ends the exchange with an empty answer.
        qsizetype sent = 0;
        while (sent < frame.size()) {
            const ssize_t n = ::write(fd, frame.constData() + sent, size_t(frame.size() - sent));
            if (n <= 0)
                return {};
            sent += n;
        }
        QByteArray answer;
        char chunk[512];
        // Reads in chunks of up to 512 bytes until at least answerSize bytes have arrived. The
        // result can therefore be longer than answerSize when more bytes come in the same read. An
        // empty frame skips the write entirely, which turns the call into a plain read.
        while (answer.size() < answerSize) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, AnswerWaitMs) <= 0)
                return {};
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got <= 0)
                return {};
            answer.append(chunk, got);
        }
        return answer;
    }
};

// Parses a line such as "VmRSS:    12345 kB": mid(6) and trimmed give "12345 kB", and the first
// word divided by 1024 gives 12.06 MB. It returns 0 when the file cannot be opened or has no such
// line.
double ResidentMegabytes(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// User plus system CPU seconds the process has used.
double CpuSeconds(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The fields are counted from just after the last ')', so a process name that contains spaces
    // or brackets cannot shift them; the +2 skips the ") ". Index 11 is then utime and index 12 is
    // stime, both in clock ticks, which sysconf(_SC_CLK_TCK) converts to seconds.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    constexpr int UserField = 11;   // utime and stime, counted from the state field
    return (fields.value(UserField).toDouble() + fields.value(UserField + 1).toDouble())
        / double(::sysconf(_SC_CLK_TCK));
}

// Returns 1 so that main can pass it straight out as the exit status.
int Fail(const char *what)
{
    std::fprintf(stderr, "błąd: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double megabytes = argc > 1 ? QByteArray(argv[1]).toDouble() : 200.0;
    // Without a second argument, the path is taken from the PELVARO_SARVIKD build-time macro.
    const QString sarvikd = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString::fromUtf8(PELVARO_SARVIKD);

    QTemporaryDir temp;
    int master = -1;
    int slave = -1;
    char name[256] = {};
    // The slave device's name goes into the settings as the daemon's COM port. Both descriptors
    // stay open until the end of main.
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return Fail("openpty");
    // Raw mode on the master turns off echo and character translation in the line discipline, so
    // the binary frames pass through byte for byte.
    termios raw{};
    ::tcgetattr(master, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(master, TCSANOW, &raw);

    // The inner scope writes the settings to disk before the daemon starts and reads them.
    const QString ini = temp.filePath(u"settings.conf"_s);
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(u"Directories/Archives"_s, QString(temp.path() + u"/archiwum/"_s));
        s.setValue(u"Options/COM port"_s, QString::fromLocal8Bit(name));
        s.setValue(u"Options/Frame key"_s, QString::fromLatin1(Key));
    }
    QProcess daemon;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The daemon finds its settings file through this variable.
    env.insert(u"PELVARO_SETTINGS"_s, ini);
    env.insert(u"TMPDIR"_s, temp.path());   // a lock of its own, beside any other archiver
    daemon.setProcessEnvironment(env);
    daemon.setStandardErrorFile(temp.filePath(u"sarvikd.log"_s));
    daemon.start(sarvikd, {});
    if (!daemon.waitForStarted())
        return Fail("sarvikd nie wystartował");

    TPrinter printer;
    printer.fd = master;
    QByteArray hello;
    // Sends 0x0001 up to 100 times, each attempt waiting up to AnswerWaitMs for a 19-byte answer.
    // This allows for a daemon that has started but does not answer yet.
    for (int i = 0; i < 100 && hello.isEmpty(); ++i)
        hello = printer.Exchange(printer.Frame(0x0001, {}, false), 19);
    if (hello.size() != 19)
        return Fail("brak odpowiedzi na 0x0001");
    const double rssStart = ResidentMegabytes(daemon.processId());

    using namespace TervioLink;
    const QString number = u"ABC 12345678"_s;
    const QByteArray day = DateField(2012, 3, 5);
    const QByteArray medium = OpenMediumPayload(number, 1, true);
    // Each setup answer is expected to be 7 bytes long with 0xAA at index 5. Any other value
    // aborts the run.
    if (printer.Exchange(printer.Frame(0x0002, medium, true), 7).at(5) != char(0xAA))
        return Fail("0x0002");
    // The total announced in the report-open payload is exactly the number of bytes the loop will
    // send. For 200 MB that is 96,899 × 2,064.
    const qint64 frames = qint64(megabytes * 1e6 / TextPerFrame);
    const quint32 total = quint32(frames * TextPerFrame);
    const QByteArray open = OpenReportPayload(number, 1, 1, day, total, 0);
    if (printer.Exchange(printer.Frame(0x0003, open, true), 7).at(5) != char(0xAA))
        return Fail("0x0003");

    QByteArray text(TextPerFrame, 'x');
    // Newlines at 41, 83, … up to 2057 make 49 lines of 41 'x' each, followed by 6 trailing 'x'.
    for (int i = 41; i < text.size(); i += 42)
        text[i] = '\n';
    // Built once outside the loop, so the timed loop only writes and waits.
    const QByteArray frame = printer.Frame(0x0004, text, true);
    double rssMax = rssStart;
    // The CPU reading is taken right around the frame loop, so the setup and closing exchanges are
    // left out.
    const double cpuStart = CpuSeconds(daemon.processId());
    QElapsedTimer clock;
    clock.start();
    // Each frame waits for its 7-byte answer before the next one is sent, so the rate includes the
    // full round trip of every frame.
    for (qint64 i = 0; i < frames; ++i) {
        const QByteArray answer = printer.Exchange(frame, 7);
        if (answer.size() != 7 || answer.at(5) != char(0xAA))
            return Fail("0x0004");
        if (i % RssEvery == 0)
            rssMax = std::max(rssMax, ResidentMegabytes(daemon.processId()));
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const double cpu = CpuSeconds(daemon.processId()) - cpuStart;
    rssMax = std::max(rssMax, ResidentMegabytes(daemon.processId()));

    // The close command expects a 59-byte answer with 0x00 at index 5.
    const QByteArray close = CloseReportPayload("printer-key-0123456789AB", number, 1, 1, day, total);
    if (printer.Exchange(printer.Frame(0x0005, close, true), 59).at(5) != char(0x00))
        return Fail("0x0005");
    QElapsedTimer digest;
    digest.start();
    QByteArray poll;
    // Polls with 0x7FFF for as long as the answer is 7 bytes with 0x00 at index 5. Any other
    // result ends the loop, and it is treated as the start of the 59-byte digest.
    do {
        poll = printer.Exchange(printer.Frame(0x7FFF, {}, false), 7);
        if (poll.size() == 7 && poll.at(5) == char(0x00))
            continue;
        break;
    } while (true);
    // Reads whatever is still missing from the digest. After a 7-byte poll that is 52 more bytes;
    // after a timed-out, empty poll it is all 59.
    poll += printer.Exchange({}, 59 - int(poll.size()));
    // The digest time covers every poll plus the final read.
    const double digestSeconds = double(digest.nsecsElapsed()) / 1e9;
    if (poll.size() != 59)
        return Fail("digest");
    rssMax = std::max(rssMax, ResidentMegabytes(daemon.processId()));
    // The 0x0006 frame carries the single byte 0xAA. Its answer is not checked.
    printer.Exchange(printer.Frame(0x0006, QByteArray(1, '\xAA'), false), 7);

    // Example: 199,999,536 bytes in 40 s print as 200.0 MB at 5.00 MB/s, and 40 s over 96,899
    // frames is 412.8 µs per frame.
    std::printf("tekst: %.1f MB w %.2f s = %.2f MB/s (%lld ramek, %.1f us na ramkę z odpowiedzią)\n",
                double(total) / 1e6, seconds, double(total) / 1e6 / seconds, frames,
                seconds * 1e6 / double(frames));
    std::printf("czas procesora sarvikd: %.2f s (%.1f us na ramkę)\n", cpu, cpu * 1e6 / double(frames));
    std::printf("skrót kopii: %.2f s; pamięć sarvikd (VmRSS): na starcie %.1f MB, najwyżej %.1f MB\n",
                digestSeconds, rssStart, rssMax);
    // waitForFinished reaps the daemon before its temporary directory is removed.
    daemon.terminate();
    daemon.waitForFinished();
    ::close(slave);
    ::close(master);
    return 0;
}
