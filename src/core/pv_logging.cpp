/*
 * Implements PV logging: it builds the names of the logging and history files from a date and
 * time, keeps the logging clock in the LogClock tables (LogItv, LogNow, LogNext as hour, minute,
 * second), formats the CSV lines and writes them through the file helpers. PvLogger ties these
 * together. LogTime_Set arms the clock. start() fixes the columns and writes the title, the header
 * and the first row. Each tick() appends one row when logRowDue says it is due. start() must run
 * before tick(), since only start() sets the columns that each row reads.
 */
#include "pv_logging.h"

#include <QDir>
#include <array>

#include "file_writes.h"
#include "value_format.h"

namespace qvx {

// QString::arg on plain ints gives no leading zeros, so 9:05:07 ends the name with "_9_5_7.csv".
QString LogFile_Name(const QString& programFolder, const QDateTime& now) {
    const QDate d = now.date();
    const QTime t = now.time();
    return QDir(programFolder).filePath(QStringLiteral("Logging/%1_%2_%3_%4_%5_%6.csv")
                                            .arg(d.year())
                                            .arg(d.month())
                                            .arg(d.day())
                                            .arg(t.hour())
                                            .arg(t.minute())
                                            .arg(t.second()));
}

// The seconds are left out, so two starts within the same minute get the same name.
QString HistoryFile_Name(const QString& programFolder, const QDateTime& start) {
    const QDate d = start.date();
    const QTime t = start.time();
    return QDir(programFolder).filePath(QStringLiteral("History/His_%1_%2_%3_%4_%5.txt")
                                            .arg(d.year())
                                            .arg(d.month())
                                            .arg(d.day())
                                            .arg(t.hour())
                                            .arg(t.minute()));
}

// ---- the logging clock --------------------------------------------------------

namespace {

// Row 0 (10 s) is also the interval used for any index outside the table.
constexpr std::array<LogHms, kLogIntervals> kIntervalTable{{
    {0, 0, 10},
    {0, 0, 30},
    {0, 1, 0},
    {0, 5, 0},
    {0, 10, 0},
    {0, 15, 0},
    {0, 30, 0},
    {1, 0, 0},
}};

constexpr int kDaySeconds = 24 * 3600;

// Example: {1, 0, 0} gives 3600.
int secondsOf(const Table1<qint16, 3>& t) { return t(0) * 3600 + t(1) * 60 + t(2); }

// Inverse of secondsOf for values below a day, so the hour stays within 0..23. Example: 3725 gives
// {1, 2, 5}.
void setHms(Table1<qint16, 3>& t, int seconds) {
    t(0) = qint16(seconds / 3600);
    t(1) = qint16(seconds / 60 % 60);
    t(2) = qint16(seconds % 60);
}

void setNow(LogClock& c, const QTime& now) {
    c.LogNow(0) = qint16(now.hour());
    c.LogNow(1) = qint16(now.minute());
    c.LogNow(2) = qint16(now.second());
}

}  // namespace

LogHms logInterval(int listIndex) {
    if (listIndex < 0 || listIndex >= kLogIntervals) return kIntervalTable[0];
    return kIntervalTable[std::size_t(listIndex)];
}

// One carry per field is enough while the LogNow fields are in range and the interval's minutes
// and seconds are below 60. Example: 23:59:50 + 0:00:30 gives second 80, so 20 with a carry;
// minute 59+1 = 60, so 0 with a carry; hour 24 wraps to 0; LogNext is 00:00:20.
void addLogInterval(LogClock& c) {
    int carry = 0;
    int second = c.LogNow(2) + c.LogItv(2);
    if (second >= 60) {
        second -= 60;
        carry = 1;
    }
    int minute = c.LogNow(1) + c.LogItv(1) + carry;
    carry = 0;
    if (minute >= 60) {
        minute -= 60;
        carry = 1;
    }
    int hour = c.LogNow(0) + c.LogItv(0) + carry;
    if (hour >= 24) hour -= 24;
    c.LogNext(0) = qint16(hour);
    c.LogNext(1) = qint16(minute);
    c.LogNext(2) = qint16(second);
}

// The index is clamped here as well as in logInterval, so the caller gets back the row that is
// actually in effect.
int LogTime_Set(LogClock& c, int listIndex, const QTime& now) {
    const int shown = listIndex >= 0 && listIndex < kLogIntervals ? listIndex : 0;
    const LogHms itv = logInterval(shown);
    c.LogItv(0) = itv.hour;
    c.LogItv(1) = itv.minute;
    c.LogItv(2) = itv.second;
    setNow(c, now);
    addLogInterval(c);
    return shown;
}

bool logRowDue(LogClock& c, const QTime& now) {
    setNow(c, now);
    const int nowS = secondsOf(c.LogNow);
    const int nextS = secondsOf(c.LogNext);
    int itvS = secondsOf(c.LogItv);
    // A zero interval would also divide by zero when the steps are counted below.
    if (itvS <= 0 || itvS > kDaySeconds / 2) itvS = 10;  // never set by LogTime_Set: take its default
    // How long ago LogNext was, on the 24-hour dial.
    const int ago = ((nowS - nextS) % kDaySeconds + kDaySeconds) % kDaySeconds;
    // A LogNext that lies d seconds ahead gives ago = 86400 - d. Example: with a 10 s interval and
    // LogNext 5 s ahead, ago is 86395, which is at least 86390, so the row is not due.
    if (ago >= kDaySeconds - itvS) return false;  // still ahead, at most one interval
    // Example: ago 25 with a 10 s interval gives 3 steps, so LogNext moves 30 s on, 5 s after now
    // and still on the start's grid. When ago is 0, it moves one interval.
    const int steps = ago / itvS + 1;
    setHms(c.LogNext, int((qint64(nextS) + qint64(steps) * itvS) % kDaySeconds));
    return true;
}

// ---- lines of the logging file ---------------------------------------------------

QList<int> logColumns(const QVX720_INC& s, const std::function<bool(int ch)>& checked) {
    QList<int> out;
    for (int ch = 0; ch < kChannels; ++ch)
        if (s.present(ch) && checked && checked(ch)) out << ch;
    return out;
}

// Names shorter than 12 characters are kept whole.
QString logColumnName(const QString& channelName) { return channelName.left(12); }

namespace {
// A line written field by field: every field followed by a comma.
QByteArray continuedLine(const QStringList& fields) {
    QByteArray line = quotedLine(fields);  // ends "\r\n"
    // The size minus 2 is the position of the CR, so the comma lands right after the last field's
    // closing quote.
    line.insert(line.size() - 2, ',');
    return line;
}
}  // namespace

// Built with quotedLine alone, so the title line has no trailing comma.
QByteArray logTitleLine(const StringTable& st) { return quotedLine({st.text(556)}); }

QByteArray logHeaderLine(const StringTable& st, const QStringList& columnNames) {
    return continuedLine(QStringList{st.text(557), st.text(558)} + columnNames);
}

QByteArray logRowLine(const QString& date, const QString& time, const QStringList& values) {
    return continuedLine(QStringList{date, time} + values);
}

bool pvRecordable(const QVX720_INC& s, int ch) { return s.Line_Watch.recordable(ch); }

QStringList logRowValues(const QVX720_INC& s, const StringTable& st, const QList<int>& columns) {
    QStringList out;
    out.reserve(columns.size());
    // An empty text keeps the row's field count equal to the header's.
    for (int ch : columns) out << (pvRecordable(s, ch) ? Disp_Data(s, st, Item::PV, ch) : QString());
    return out;
}

QString logDateText(const QDate& date, const QLocale& locale) {
    return locale.toString(date, QLocale::ShortFormat);
}

// Example: "h:mm AP" gives hourEnd 1, minutesEnd 4 and separator ":", so the result is "h:mm:ss
// AP". An unquoted 's' anywhere returns the form unchanged.
QString logTimeFormat(const QLocale& locale) {
    const QString f = locale.timeFormat(QLocale::ShortFormat);
    // Scan outside quoted text for the seconds and the last minutes field.
    bool quoted = false;
    qsizetype minutesEnd = -1;
    qsizetype hourEnd = -1;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar ch = f[i];
        if (ch == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        if (ch == QLatin1Char('s')) return f;
        if (ch == QLatin1Char('h') || ch == QLatin1Char('H')) hourEnd = i + 1;
        if (ch == QLatin1Char('m')) minutesEnd = i + 1;
    }
    // With no minutes field there is nowhere to insert seconds, so a fixed 24-hour form is used.
    if (minutesEnd < 0) return QStringLiteral("HH:mm:ss");
    QString sep = QStringLiteral(":");
    // The separator is taken only when the hour comes before the minutes; otherwise ":" stays.
    if (hourEnd >= 0 && hourEnd < minutesEnd) {
        qsizetype minutesStart = minutesEnd;
        while (minutesStart > 0 && f[minutesStart - 1] == QLatin1Char('m')) --minutesStart;
        const QString between = f.mid(hourEnd, minutesStart - hourEnd);
        // Text between the hour and the minutes that holds a quote is ignored, so a quoted literal
        // is never copied in.
        if (!between.isEmpty() && !between.contains(QLatin1Char('\''))) sep = between;
    }
    QString out = f;
    out.insert(minutesEnd, sep + QStringLiteral("ss"));
    return out;
}

QString logTimeText(const QTime& time, const QLocale& locale) {
    return locale.toString(time, logTimeFormat(locale));
}

// ---- writes ------------------------------------------------------------------------

namespace {
LogWriteResult logWriteResult(const FileWrite& w) {
    if (w.ok) return {};
    return {w.deniedThoughWritable ? LogWrite::AccessDenied : LogWrite::Failed, w.reason, w.place};
}

// The write, once the file's folder is there.
LogWriteResult inItsFolder(const QString& path, const std::function<FileWrite()>& write) {
    // When the folder cannot be made, the file write is never tried.
    const FileWrite folder = makeFileFolder(path);
    if (!folder.ok) return {LogWrite::FolderNotMade, folder.reason, folder.place};
    return logWriteResult(write());
}
}  // namespace

QString logWriteFailureText(const StringTable& st, const LogWriteResult& failure, const QString& path) {
    if (failure.kind == LogWrite::AccessDenied) return st.text(555);
    if (failure.kind == LogWrite::FolderNotMade) return fileProblemText(st.text(946), failure.place, failure.reason);
    // An empty place means the file itself is the cause, so the path is named.
    return fileProblemText(st.text(920), failure.place.isEmpty() ? path : failure.place, failure.reason);
}

LogWriteResult appendLogFile(const QString& path, const QByteArray& bytes) {
    return inItsFolder(path, [&] { return appendToFile(path, bytes); });
}

LogWriteResult replaceLogFile(const QString& path, const QByteArray& bytes) {
    return inItsFolder(path, [&] { return saveWholeFile(path, bytes); });
}

// ---- PvLogger ------------------------------------------------------------------------

PvLogger::PvLogger(QVX720_INC& s, const StringTable& st)
    : s_(s),
      st_(st),
      clock_([] { return QDateTime::currentDateTime(); }),
      locale_(QLocale::system()),
      writer_([](const QString& path, const QByteArray& bytes, bool replace) {
          return replace ? replaceLogFile(path, bytes) : appendLogFile(path, bytes);
      }) {}

// Takes the time from clock_, so a clock set with setClock also drives the interval start.
int PvLogger::LogTime_Set(int listIndex) { return qvx::LogTime_Set(s_.Log_Clock, listIndex, clock_().time()); }

// Date and time come from the same moment n, so a row taken at midnight never mixes two days.
QByteArray PvLogger::takeRow(const QDateTime& n) {
    const QByteArray row = logRowLine(logDateText(n.date(), locale_), logTimeText(n.time(), locale_),
                                      logRowValues(s_, st_, columns_));
    return row;
}

LogWriteResult PvLogger::start(const QString& path, bool append, const QList<int>& columns,
                               const QStringList& columnNames) {
    // Stored before the first row is built, because takeRow reads columns_.
    columns_ = columns;
    const QByteArray bytes = logTitleLine(st_) + logHeaderLine(st_, columnNames) + takeRow(clock_());
    const LogWriteResult wrote = writer_(path, bytes, !append);
    // The operator pressed Start: its failure is always told, and the rows
    // that fail after it belong to the same run.
    failureToTell_ = wrote.kind != LogWrite::Ok;
    // A failed start is told whatever the failure run says, and it also counts as the run's first
    // failure.
    if (failureToTell_)
        failures_.fail();
    else
        failures_.succeed();
    return wrote;
}

std::optional<LogWriteResult> PvLogger::tick(const QString& path) {
    const QDateTime n = clock_();
    // logRowDue has already moved LogNext, so a row whose write fails is not written again. The
    // next row waits for the next grid time.
    if (!logRowDue(s_.Log_Clock, n.time())) return std::nullopt;
    const LogWriteResult wrote = writer_(path, takeRow(n), false);
    if (wrote.kind == LogWrite::Ok) {
        failures_.succeed();
        failureToTell_ = false;
    } else {
        // Whether to tell is left to the failure run's answer for this failure.
        failureToTell_ = failures_.fail();
    }
    return wrote;
}

}  // namespace qvx
