// The logging buttons, the logging clock and the all-channels page buttons of
// the main window: store keys, status panel, file contents and the transmit's
// handshake with the link.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "controller_bank.h"
#include "maindisp.h"
#include "maindisp_logging.h"
#include "page_file.h"
#include "program.h"
#include "realistic_mix.h"
#include "sim_transport.h"
#include "test_support.h"

using namespace qvx;
using namespace qvx::test;

#include "test_files.h"
#include "transfer.h"

using qvx::test::fileBytes;
using qvx::test::writeFile;

namespace {



// One main window on its own state, with a numbered string table and a scripted UI that records
// message boxes and file dialogs and replays queued answers. The temporary folder holds the
// Logging and Setdata folders and the settings file. Channels 0, 1, 2 and 5 are present. The
// logger gets a fixed clock and the C locale.
struct Rig {
    // The application object comes before every member (the scripted UI holds a picture).
    struct AppFirst {
        AppFirst() { app(); }
    } appFirst;
    QTemporaryDir dir;
    QVX720_INC s;
    StringTable strings = numberedTable();
    ScriptedUi ui;
    SettingsStore store{dir.filePath("s.ini")};
    std::unique_ptr<MainDisp> w;
    QDateTime now{QDate(2026, 12, 8), QTime(12, 0, 0)};

    Rig() {
        QDir(dir.path()).mkpath("Logging");
        QDir(dir.path()).mkpath("Setdata");
        // Every channel starts absent; then the four channels the tests log are marked present.
        s.NoConnect.fill(1);
        for (int ch : {0, 1, 2, 5}) s.NoConnect(ch) = 0;
        for (int ch = 0; ch < kChannels; ++ch) {
            s.ParaData(ch, Item::InputType) = 0;  // whole degrees
            // PV 100 plus the channel, in whole degrees, so channel 0 logs "100" and channel 5
            // logs "105".
            s.Monitor_Data.PvData(ch) = qint16(100 + ch);
            // Each channel is recorded as answered with a measured PV poll, as the link stores it.
            s.Line_Watch.told({.ch = ch, .answered = true, .pvPoll = true, .pvMeasured = true});
        }
        // The window is built only after the state is filled in. Its store and its logger's clock
        // and locale are set afterwards.
        w = std::make_unique<MainDisp>(s, strings, ui, dir.path());
        w->setSettingsStore(&store);
        w->logging().logger.setClock([this] { return now; });
        w->logging().logger.setLocale(QLocale::c());
    }
    QString path(const char* name) const { return dir.filePath(name); }
    QStringList boxTexts() const {
        QStringList out;
        for (const auto& b : ui.boxes) out << b.text;
        return out;
    }
    // With the numbered table, a text reads T followed by its id, for example T(556) is "T556", as
    // the expected file bytes show.
    QString T(int id) const { return strings.text(id); }
    // Logging counts as running while Timer1 is active.
    bool running() const { return w->Timer1->isActive(); }
    void check(std::initializer_list<int> channels) {
        for (int ch : channels) w->log_Check1[ch]->setChecked(true);
    }
    // The logging clock at time t, and the box it posts, if any.
    void tickAt(const QTime& t) {
        // Keeps the date and sets only the time. Timer1's handler is called directly, then pending
        // events are processed so any box it posted is shown.
        now = QDateTime(now.date(), t);
        w->Timer1_Timer();
        QCoreApplication::processEvents();
    }
    // Runs the event loop (Timer1 with it) until done() or 3 s have gone.
    bool spinUntil(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // done() is checked once more after the loop, so a condition met on the last pass still
        // counts.
        return done();
    }
};

// The program on the simulated controllers of bank, its files in dir.
ProgramOptions simulatedProgram(const QTemporaryDir& dir, const std::shared_ptr<sim::ControllerBank>& bank) {
    // Program and settings files go in dir, and every port runs on the simulated bank. The initial
    // timeout is kept at 5 ms so start-up does not wait long on absent channels.
    ProgramOptions o;
    o.programFolder = dir.path();
    o.settingsPath = dir.filePath("settings.ini");
    sim::SimLineOptions line;
    line.lineTime = false;
    o.simulatedLine = [bank, line] { return std::make_unique<sim::SimTransport>(bank, line); };
    o.simulateAllPorts = true;
    o.initialTimeoutMs = 5;
    return o;
}

}  // namespace

// ---- start, stop, browse ---------------------------------------------------------------

TEST(LoggingButtons, StartWithoutCheckedPresentChannelRefuses) {
    // Channels 3 and 4 are checked but absent, so start refuses with box 621. No timer runs,
    // log_start is not stored, the status stays at 18, no file is made and no dialog opens.
    Rig r;
    r.check({3, 4});  // checked but absent
    r.w->Savename_text->setText(r.path("Logging/a.csv"));
    r.w->Command1[0]->click();
    EXPECT_EQ(r.boxTexts(), QStringList{r.T(621)});
    EXPECT_FALSE(r.running());
    EXPECT_FALSE(r.store.contains("log_start"));
    EXPECT_EQ(r.w->statusPanelText(2), r.T(18));
    EXPECT_FALSE(QFile::exists(r.path("Logging/a.csv")));
    EXPECT_TRUE(r.ui.fileDialogs.empty());
}

TEST(LoggingButtons, FileChoiceOfTheStart) {
    // One press of the start button. The pre-set caption, the continue box, the queued answers to
    // the overwrite question and the dialog's choice decide the boxes shown, whether logging runs,
    // the caption left behind and what happens to old.csv.
    struct Case {
        const char* name;
        bool captionSet;   // caption = Logging/old.csv, which holds "old\r\n"
        bool continueBox;  // Check1
        std::vector<UiSeam::Answer> answers;
        QString dialogChoice;  // "" cancels the dialog; "-": no dialog expected
        QStringList boxes;     // by string id
        bool running;
        QString caption;  // expected caption afterwards (relative to the folder; "" empty)
        QByteArray oldFileStartsWith;
    } cases[] = {
        {"empty caption, dialog chosen", false, false, {}, "Logging/new.csv", {"508"}, true, "Logging/new.csv", "old"},
        {"empty caption, dialog cancelled", false, false, {}, "", {"508"}, false, "", "old"},
        {"empty caption, continue: automatic name", false, true, {}, "-", {}, true,
         "Logging/2026_12_8_12_0_0.csv", "old"},
        {"overwrite accepted", true, false, {UiSeam::Answer::Yes}, "-", {"516"}, true, "Logging/old.csv",
         "\"T556\"\r\n"},
        {"overwrite refused, new file chosen", true, false, {UiSeam::Answer::No}, "Logging/new.csv",
         {"516", "508"}, true, "Logging/new.csv", "old"},
        {"overwrite refused, dialog cancelled", true, false, {UiSeam::Answer::No}, "", {"516", "508"}, false,
         "Logging/old.csv", "old"},
        {"continue with the set file", true, true, {}, "-", {}, true, "Logging/old.csv", "old\r\n\"T556\"\r\n"},
    };
    for (const Case& c : cases) {
        Rig r;
        // Checking channel 1 makes the header hold Ch02, which the running cases look for.
        r.check({1});
        writeFile(r.path("Logging/old.csv"), "old\r\n");
        if (c.captionSet) r.w->Savename_text->setText(r.path("Logging/old.csv"));
        r.w->Check1->setChecked(c.continueBox);
        for (auto a : c.answers) r.ui.answers.push_back(a);
        // "-" means no dialog is expected, so no name is queued. An empty choice queues a null
        // name, which cancels the dialog.
        const bool dialogExpected = c.dialogChoice != "-";
        if (dialogExpected)
            r.ui.fileNames.push_back(c.dialogChoice.isEmpty() ? QString() : r.path(qPrintable(c.dialogChoice)));
        r.w->Command1_Click(0);

        QStringList boxes;
        for (const QString& id : c.boxes) boxes << r.T(id.toInt());
        EXPECT_EQ(r.boxTexts(), boxes) << c.name;
        EXPECT_EQ(r.ui.fileDialogs.size(), dialogExpected ? 1u : 0u) << c.name;
        EXPECT_EQ(r.running(), c.running) << c.name;
        EXPECT_EQ(r.w->Savename_text->text(), c.caption.isEmpty() ? QString() : r.path(qPrintable(c.caption)))
            << c.name;
        // Overwrite replaces old.csv with a file that starts at the title T556. Continue appends
        // after "old\r\n". Every other path leaves "old" in place.
        EXPECT_TRUE(fileBytes(r.path("Logging/old.csv")).startsWith(c.oldFileStartsWith)) << c.name;
        EXPECT_EQ(r.w->statusPanelText(2), r.T(c.running ? 19 : 18)) << c.name;
        // log_start is written as "1" only when logging starts; in the other cases the key stays
        // absent.
        EXPECT_EQ(r.store.read("log_start", "absent"), c.running ? "1" : "absent") << c.name;
        EXPECT_EQ(r.w->Command1[0]->isEnabled(), !c.running) << c.name;
        EXPECT_EQ(r.w->Frame_logging->isEnabled(), !c.running) << c.name;
        if (c.running) {
            // T557 and T558 are the date and time labels of the header, followed by Ch02.
            EXPECT_TRUE(fileBytes(r.w->Savename_text->text()).contains("\"T557\",\"T558\",\"Ch02\",\r\n")) << c.name;
        }
    }
}

// The browse button opens an Open dialog in the Logging folder that does not require the file to
// exist, filtered to csv. The second dialog starts on the name chosen first. Cancelling it keeps
// the caption.
TEST(LoggingButtons, LogFileDialogSetUp) {
    Rig r;
    r.ui.fileNames = {r.path("Logging/first.csv"), QString()};
    r.w->Command1[2]->click();
    r.w->Command1[2]->click();  // cancelled: the caption stays
    ASSERT_EQ(r.ui.fileDialogs.size(), 2u);
    const auto& d = r.ui.fileDialogs[0];
    EXPECT_EQ(d.mode, UiSeam::FileDialogMode::Open);
    EXPECT_FALSE(d.mustExist);
    EXPECT_EQ(QDir(d.initialFolder), QDir(r.path("Logging")));
    EXPECT_EQ(d.filter, "*.csv");
    EXPECT_EQ(d.defaultSuffix, "csv");
    EXPECT_EQ(d.fileName, QString());
    EXPECT_EQ(r.ui.fileDialogs[1].fileName, r.path("Logging/first.csv"));
    EXPECT_EQ(r.w->Savename_text->text(), r.path("Logging/first.csv"));
    EXPECT_FALSE(r.running());
}

// Channel 7 is checked but absent, so the columns are Ch01, Ch03 and Ch06: the channel number plus
// one, in two digits. A tick at 12:00:05 writes nothing, 12:00:10 writes one row, and a repeat of
// 12:00:10 writes no second row.
TEST(LoggingButtons, ExactFileAndRowsAtTheInterval) {
    Rig r;
    r.check({0, 2, 5, 7});  // 7 is absent
    r.w->Savename_text->setText(r.path("Logging/run.csv"));
    r.w->Check1->setChecked(true);
    r.w->Command1_Click(0);
    ASSERT_TRUE(r.running());
    QByteArray expected =
        "\"T556\"\r\n"
        "\"T557\",\"T558\",\"Ch01\",\"Ch03\",\"Ch06\",\r\n"
        "\"8 Dec 2026\",\"12:00:00\",\"100\",\"102\",\"105\",\r\n";
    EXPECT_EQ(fileBytes(r.path("Logging/run.csv")), expected);

    r.tickAt(QTime(12, 0, 5));
    r.tickAt(QTime(12, 0, 10));
    r.tickAt(QTime(12, 0, 10));
    // A PV change shows only in the rows written after it, here at 12:00:20.
    r.s.Monitor_Data.PvData(2) = -7;
    r.tickAt(QTime(12, 0, 20));
    expected += "\"8 Dec 2026\",\"12:00:10\",\"100\",\"102\",\"105\",\r\n";
    expected += "\"8 Dec 2026\",\"12:00:20\",\"100\",\"-7\",\"105\",\r\n";
    EXPECT_EQ(fileBytes(r.path("Logging/run.csv")), expected);

    // Stop: rows end, the state is stored and shown.
    r.w->Command1[1]->click();
    EXPECT_FALSE(r.running());
    EXPECT_EQ(r.store.read("log_start", ""), "0");
    EXPECT_EQ(r.w->statusPanelText(2), r.T(18));
    EXPECT_TRUE(r.w->Command1[0]->isEnabled());
    EXPECT_TRUE(r.w->Frame_logging->isEnabled());
    // A second stop changes nothing.
    r.store.save("log_start", "x");
    // The store was set to "x" just before, and it keeps "x", so a stop while already stopped
    // writes nothing.
    r.w->Command1_Click(1);
    EXPECT_EQ(r.store.read("log_start", ""), "x");
}

// While logging runs, a second start only asks the overwrite question 516 again. The file is not
// rewritten and logging goes on.
TEST(LoggingButtons, StartWhileRunningOnlyChoosesTheFile) {
    Rig r;
    r.check({0});
    r.w->Savename_text->setText(r.path("Logging/run.csv"));
    r.ui.answers = {UiSeam::Answer::Yes, UiSeam::Answer::Yes};
    r.w->Command1_Click(0);
    ASSERT_TRUE(r.running());
    const QByteArray before = fileBytes(r.path("Logging/run.csv"));
    r.w->Command1_Click(0);
    EXPECT_EQ(r.boxTexts(), (QStringList{r.T(516), r.T(516)}));
    EXPECT_EQ(fileBytes(r.path("Logging/run.csv")), before);
    EXPECT_TRUE(r.running());
}

// With no interval selected, the start selects row 0, and rows come every 10 s.
TEST(LoggingButtons, NoIntervalSelectedLogsEvery10Seconds) {
    Rig r;
    r.check({0});
    r.w->Logging_time->setCurrentIndex(-1);
    r.w->Savename_text->setText(r.path("Logging/run.csv"));
    r.w->Check1->setChecked(true);
    r.w->startLogging();  // the link's resume presses the start once its tick is over
    QCoreApplication::processEvents();
    ASSERT_TRUE(r.running());
    EXPECT_EQ(r.w->Logging_time->currentIndex(), 0);
    r.tickAt(QTime(12, 0, 10));
    EXPECT_EQ(fileBytes(r.path("Logging/run.csv")).count("12:00:10"), 1);
}

// A caption of "0" counts as no file: with continue set, a name is made from the clock; without
// it, box T508 and a dialog follow. A bare name is placed in the program folder. A file called "0"
// is never made.
TEST(LoggingButtons, CaptionZeroIsNoFileChosenAndABareNameLivesInTheProgramFolder) {
    struct Case {
        QString caption;  // "0": what the resume sets without a stored name
        bool continueBox;
        QStringList boxes;
        QString dialogChoice;  // "-": no dialog expected
        QString written;       // relative to the program folder
    } cases[] = {
        {"0", true, {}, "-", "Logging/2026_12_8_12_0_0.csv"},
        {"0", false, {"T508"}, "Logging/chosen.csv", "Logging/chosen.csv"},
        {"run.csv", true, {}, "-", "run.csv"},
    };
    for (const Case& c : cases) {
        Rig r;
        r.check({0});
        r.w->Savename_text->setText(c.caption);
        r.w->Check1->setChecked(c.continueBox);
        // Names are pushed only where a dialog is expected, so any dialog that was not expected
        // gets no answer.
        if (c.dialogChoice != "-") r.ui.fileNames = {r.path(qPrintable(c.dialogChoice))};
        r.w->Command1_Click(0);
        EXPECT_TRUE(r.running()) << c.caption.toStdString();
        EXPECT_EQ(r.boxTexts(), c.boxes) << c.caption.toStdString();
        EXPECT_EQ(r.ui.fileDialogs.size(), c.dialogChoice == "-" ? 0u : 1u) << c.caption.toStdString();
        EXPECT_TRUE(fileBytes(r.path(qPrintable(c.written))).startsWith("\"T556\"\r\n")) << c.caption.toStdString();
        EXPECT_FALSE(QFile::exists(r.path("0")));
    }
}

// Logging that ran at the last exit starts again once the start-up scan is
// done: only present channels keep their box, and the file gets a new header.
TEST(LoggingButtons, ResumedAtStartUp) {
    // Channel 1 is saved as checked but absent on the simulated bank, so resuming clears its box,
    // and the new header holds only Ch01 and Ch03.
    app();
    QTemporaryDir dir;
    ScriptedUi ui;
    auto bank = std::make_shared<sim::ControllerBank>();
    for (int ch : {0, 2}) bank->setChannel(ch, sim::plainChannel(ch));
    const ProgramOptions o = simulatedProgram(dir, bank);
    const QString file = dir.filePath("Logging/resumed.csv");
    {
        // The seeding store goes out of scope before Program is built on the same settings path.
        SettingsStore seed(o.settingsPath);
        seed.saveAll({{"Time_Count", "0"}, {"log_start", "1"}, {"Check1", "1"}, {"Log_Filename", file},
                      {"LogName0", "1"}, {"LogName1", "1"}, {"LogName2", "1"}});
    }
    Program program(o, numberedTable(), ui);
    program.Main();
    QElapsedTimer t;
    t.start();
    // Start-up waits for the scan before resuming, so this waits up to 10 s for Timer1 to become
    // active.
    while (!program.window().Timer1->isActive() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(program.window().Timer1->isActive());
    EXPECT_FALSE(program.window().log_Check1[1]->isChecked());
    EXPECT_EQ(program.window().statusPanelText(2), "T19");
    EXPECT_EQ(program.store().read("log_start", ""), "1");
    const QByteArray written = fileBytes(file);
    EXPECT_TRUE(written.startsWith("\"T556\"\r\n\"T557\",\"T558\",\"Ch01\",\"Ch03\",\r\n")) << written.constData();
    // Resuming shows no message boxes: no question about the file and no refusal.
    EXPECT_TRUE(ui.boxes.empty());
    program.window().Timer4->stop();
}

// ---- failures -----------------------------------------------------------------------------

TEST(LoggingFailures, StartThatCannotWriteDoesNotClaimToLog) {
    // 555 only where another program holds the file; else the file and the reason.
    for (LogWrite failure : {LogWrite::AccessDenied, LogWrite::Failed}) {
        // The writer returns the failure for every write. AccessDenied shows box 555 and Failed
        // shows 920. Either way logging does not run, and log_start is stored as "0".
        Rig r;
        r.check({0});
        r.w->Savename_text->setText(r.path("Logging/run.csv"));
        r.w->Check1->setChecked(true);
        r.w->logging().logger.setWriter([&](const QString&, const QByteArray&, bool) { return failure; });
        r.w->Command1_Click(0);
        EXPECT_EQ(r.boxTexts(), QStringList{r.T(failure == LogWrite::AccessDenied ? 555 : 920)});
        EXPECT_FALSE(r.running());
        EXPECT_EQ(r.store.read("log_start", ""), "0");
        EXPECT_EQ(r.w->statusPanelText(2), r.T(18));
        EXPECT_TRUE(r.w->Command1[0]->isEnabled());
        // A new start goes through once the file can be written.
        r.w->logging().logger.setWriter([](const QString& p, const QByteArray& b, bool replace) {
            return replace ? replaceLogFile(p, b) : appendLogFile(p, b);
        });
        r.w->Command1_Click(0);
        EXPECT_TRUE(r.running());
        EXPECT_EQ(r.store.read("log_start", ""), "1");
    }
}

// After a first failure shows its box, further failures show no box until a write succeeds.
// Logging and its schedule go on while a box is open.
TEST(LoggingFailures, OneBoxPerRunOfFailuresAndRowsGoOnUnderTheBox) {
    Rig r;
    r.check({0});
    r.w->Savename_text->setText(r.path("Logging/run.csv"));
    r.w->Check1->setChecked(true);
    r.w->Command1_Click(0);
    ASSERT_TRUE(r.running());
    const auto rows = [&](const char* time) { return fileBytes(r.path("Logging/run.csv")).count(time); };

    LogWrite failure = LogWrite::AccessDenied;
    bool failing = true;
    int writes = 0;
    // Counts every write, so the test can show that failed rows were still tried.
    r.w->logging().logger.setWriter([&](const QString& p, const QByteArray& b, bool) {
        ++writes;
        return failing ? LogWriteResult(failure) : appendLogFile(p, b);
    });
    // Timer1 itself finds the row of 12:00:10 failing. While its box is open,
    // the file takes rows again (space freed): Timer1 keeps its schedule under
    // the box and writes the row of 12:00:20 before the box is answered.
    int rowsUnderBox = -1;
    // Runs while the first box is open: the file works again and the clock moves on, and the event
    // loop is run until Timer1 writes the row of 12:00:20.
    r.ui.duringBox = [&](const QString&) {
        failing = false;
        r.now.setTime(QTime(12, 0, 20));
        rowsUnderBox = r.spinUntil([&] { return rows("12:00:20") > 0; }) ? rows("12:00:20") : 0;
    };
    // Only the clock moves here. The row of 12:00:10 is then found due by Timer1 firing inside
    // spinUntil, not through tickAt.
    r.now.setTime(QTime(12, 0, 10));
    ASSERT_TRUE(r.spinUntil([&] { return !r.ui.boxes.empty(); }));
    EXPECT_EQ(rowsUnderBox, 1);
    EXPECT_EQ(r.boxTexts(), QStringList{r.T(555)});
    r.ui.duringBox = nullptr;

    // A new run of failures: one box, however many rows fail in it, and
    // logging goes on.
    failing = true;
    failure = LogWrite::Failed;
    writes = 0;
    // Three failing ticks in one run: three writes, but only one new box, 920.
    r.tickAt(QTime(12, 0, 30));
    r.tickAt(QTime(12, 0, 40));
    r.tickAt(QTime(12, 0, 50));
    EXPECT_EQ(writes, 3);
    EXPECT_EQ(r.boxTexts(), (QStringList{r.T(555), r.T(920)}));
    failing = false;
    // A successful write ends the run of failures; the row of 12:01:00 is written once.
    r.tickAt(QTime(12, 1, 0));
    EXPECT_EQ(rows("12:01:00"), 1);
    EXPECT_TRUE(r.running());
}

TEST(LoggingFailures, ARealFolderInsteadOfAFileIsReported) {
    Rig r;
    r.check({0});
    r.w->Savename_text->setText(r.path("Logging/run.csv"));
    r.w->Check1->setChecked(true);
    r.w->Command1_Click(0);
    ASSERT_TRUE(r.running());
    // A folder now stands at the file's path, so the next row fails as Failed (box 920) while
    // logging keeps running.
    QFile::remove(r.path("Logging/run.csv"));
    QDir(r.dir.path()).mkpath("Logging/run.csv");
    r.tickAt(QTime(12, 0, 10));
    EXPECT_EQ(r.boxTexts(), QStringList{r.T(920)});
    EXPECT_TRUE(r.running());
}

// ---- the all-channels page file ----------------------------------------------------------

TEST(PageFile, SaveAndLoad) {
    Rig r;
    // Items 10 to 63 of the page get k*3-100, for example -70 for item 10, so each item holds a
    // different value.
    for (int k = 10; k <= 63; ++k) r.s.AllPage_Data.AllParaData(k) = qint16(k * 3 - 100);
    const ChannelBlock saved = pageValues(r.s);
    r.ui.fileNames = {r.path("Setdata/page.dat")};
    // Saving beeps once and opens a Save dialog in Setdata. The file holds exactly
    // formatChannelFile of the page values.
    r.w->Command2[0]->click();
    EXPECT_EQ(r.ui.beeps, 1);
    ASSERT_EQ(r.ui.fileDialogs.size(), 1u);
    const auto& d = r.ui.fileDialogs[0];
    EXPECT_EQ(d.mode, UiSeam::FileDialogMode::Save);
    EXPECT_EQ(QDir(d.initialFolder), QDir(r.path("Setdata")));
    EXPECT_EQ(d.filter, "*.dat(data file)|*.dat");
    EXPECT_EQ(d.defaultSuffix, "dat");
    EXPECT_EQ(fileBytes(r.path("Setdata/page.dat")), formatChannelFile(saved));

    // Load: asked first; the page takes the file's values.
    setPageValues(r.s, ChannelBlock{});
    r.ui.answers = {UiSeam::Answer::Yes};
    r.ui.fileNames = {r.path("Setdata/page.dat")};
    r.w->Command2[1]->click();
    EXPECT_EQ(r.boxTexts(), QStringList{r.T(535)});
    EXPECT_EQ(r.ui.boxes[0].icon, UiSeam::Icon::Exclamation);
    EXPECT_EQ(pageValues(r.s), saved);
    EXPECT_EQ(r.ui.fileDialogs[1].mode, UiSeam::FileDialogMode::Open);
    EXPECT_TRUE(r.ui.fileDialogs[1].mustExist);
    // Nothing goes to the controllers.
    EXPECT_NE(r.s.Write_Request.Com_State, Com_WriteSelect);
    EXPECT_TRUE(r.s.Write_Request.Line_Queue.empty());
}

TEST(PageFile, LoadRefusals) {
    // Each case leaves the page as it was, and the only box is the question 535. Answering No
    // opens no dialog; the other cases reach the dialog.
    struct Case {
        const char* name;
        UiSeam::Answer answer;
        QByteArray file;  // empty: the dialog is cancelled
        bool dialog;
    } cases[] = {
        {"question answered No", UiSeam::Answer::No, "", false},
        {"dialog cancelled", UiSeam::Answer::Yes, "", true},
        {"short file", UiSeam::Answer::Yes, "\"QVX-720\"\r\n1\r\n2\r\n", true},
        {"a bad value half way", UiSeam::Answer::Yes,
         [] {
             // replace changes every match of three zero lines, putting a non-numeric line x among
             // the values.
             QByteArray b = formatChannelFile(ChannelBlock{});
             b.replace("\r\n0\r\n0\r\n0\r\n", "\r\n1\r\nx\r\n0\r\n");
             return b;
         }(),
         true},
    };
    // Every page item is set to 77 first, so any change from the refused load would show.
    for (const Case& c : cases) {
        Rig r;
        for (int k = 10; k <= 63; ++k) r.s.AllPage_Data.AllParaData(k) = 77;
        const ChannelBlock before = pageValues(r.s);
        r.ui.answers = {c.answer};
        if (!c.file.isEmpty()) {
            writeFile(r.path("Setdata/bad.dat"), c.file);
            r.ui.fileNames = {r.path("Setdata/bad.dat")};
        }
        r.w->Command2_Click(1);
        EXPECT_EQ(pageValues(r.s), before) << c.name;
        EXPECT_EQ(r.ui.fileDialogs.size(), c.dialog ? 1u : 0u) << c.name;
        EXPECT_EQ(r.boxTexts(), QStringList{r.T(535)}) << c.name;  // no message for a bad file
    }
}

TEST(PageFile, FailuresNameTheFileAndTheReason) {
    Rig r;
    for (int k = 10; k <= 63; ++k) r.s.AllPage_Data.AllParaData(k) = 5;
    // The folder "gone" does not exist. Saving names that folder with text T940 and the reason;
    // loading names the file with T941.
    const QString gone = r.path("gone/page.dat");
    r.ui.fileNames = {gone};
    r.w->Command2_Click(0);
    // The folder is the cause, and is named.
    EXPECT_EQ(r.boxTexts(), QStringList{QStringLiteral("T940 %1 No such file or directory").arg(r.path("gone"))});
    EXPECT_FALSE(QFile::exists(gone));
    // A file that cannot be opened: said so, the page as it was.
    r.ui.boxes.clear();
    r.ui.answers = {UiSeam::Answer::Yes};
    r.ui.fileNames = {gone};
    r.w->Command2_Click(1);
    EXPECT_EQ(r.boxTexts(), (QStringList{r.T(535), QStringLiteral("T941 %1 No such file or directory").arg(gone)}));
    // After the failed load the page still holds 5.
    EXPECT_EQ(r.s.AllPage_Data.AllParaData(10), 5);
}

TEST(PageFile, SaveOverExistingFileAsksFirst) {
    // Saving over an existing file asks first with box 507. Yes replaces the file; No leaves it,
    // and box 508 follows.
    struct Case {
        UiSeam::Answer answer;
        bool replaced;
        QStringList boxes;
    } cases[] = {
        {UiSeam::Answer::Yes, true, {"507"}},
        {UiSeam::Answer::No, false, {"507", "508"}},
    };
    for (const Case& c : cases) {
        Rig r;
        writeFile(r.path("Setdata/page.dat"), "keep");
        r.ui.answers = {c.answer};
        r.ui.fileNames = {r.path("Setdata/page.dat")};
        r.w->Command2_Click(0);
        QStringList boxes;
        for (const QString& id : c.boxes) boxes << r.T(id.toInt());
        EXPECT_EQ(r.boxTexts(), boxes);
        EXPECT_EQ(fileBytes(r.path("Setdata/page.dat")) == "keep", !c.replaced);
    }
    // Cancelled: nothing is written, even with a name chosen before.
    Rig r;
    // The first save writes a.dat. After it is removed, the second dialog opens on that name but
    // is cancelled, so nothing is written and no box appears.
    r.ui.fileNames = {r.path("Setdata/a.dat"), QString()};
    r.w->Command2_Click(0);
    QFile::remove(r.path("Setdata/a.dat"));
    r.w->Command2_Click(0);
    EXPECT_EQ(r.ui.fileDialogs[1].fileName, r.path("Setdata/a.dat"));
    EXPECT_FALSE(QFile::exists(r.path("Setdata/a.dat")));
    EXPECT_TRUE(r.ui.boxes.empty());
}

// ---- transmit -------------------------------------------------------------------------------

namespace {
// The channels of the chains queued, in order.
QList<int> queuedChains(const Rig& r) {
    // Every queued request must be a write selection; the channels are collected in queue order.
    QList<int> out;
    for (const LineRequest& q : r.s.Write_Request.Line_Queue.requests()) {
        EXPECT_EQ(q.state, Com_WriteSelect);
        out << q.ch;
    }
    return out;
}

void setUpPage(Rig& r) {
    // The page sets item 29 to 1300 and item 13 to 55. The present channels start at 900 and 10,
    // so any value that was sent shows as a change.
    r.s.AllPage_Data.AllParaData(29) = 1300;
    r.s.AllPage_Data.AllParaData(13) = 55;
    r.w->setOptionCheckValue(19, 1);  // item 29
    r.w->setOptionCheckValue(3, 1);   // item 13: heating/cooling channels only
    r.s.Monitor_Data.OptionData(1) = qint16(0x100);
    for (int ch : {0, 1, 2, 5}) {
        r.s.ParaData(ch, 29) = 900;
        r.s.ParaData(ch, 13) = 10;
    }
}
}  // namespace

TEST(PageTransmit, QueuesEveryPresentChannelAtOnce) {
    Rig r;
    setUpPage(r);
    r.ui.answers = {UiSeam::Answer::Yes};
    // One Yes queues a chain for every present channel at once, and ParaData takes the page values
    // straight away. Item 13 changes only on channel 1, absent channel 3 is left alone, and panel
    // 4 shows T453.
    r.w->Command2[2]->click();
    EXPECT_EQ(queuedChains(r), (QList<int>{0, 1, 2, 5}));
    for (const LineRequest& q : r.s.Write_Request.Line_Queue.requests())
        EXPECT_EQ(q.values.at(29), 1300) << q.ch;  // the page's value, taken when asked
    for (int ch : {0, 1, 2, 5}) EXPECT_EQ(r.s.ParaData(ch, 29), 1300) << ch;
    EXPECT_EQ(r.s.ParaData(1, 13), 55);
    for (int ch : {0, 2, 5}) EXPECT_EQ(r.s.ParaData(ch, 13), 10) << ch;
    EXPECT_EQ(r.s.ParaData(3, 29), 0);  // absent
    EXPECT_EQ(r.w->statusPanelText(4), r.T(453));
    EXPECT_EQ(r.boxTexts(), QStringList{r.T(534)});
    EXPECT_TRUE(r.w->Label2->text().isEmpty());
}

TEST(PageTransmit, AnsweredNoDoesNothing) {
    Rig r;
    setUpPage(r);
    // With no answer queued, the question is not taken as Yes, and nothing changes or is queued.
    r.w->Command2_Click(2);
    EXPECT_EQ(r.s.ParaData(0, 29), 900);
    EXPECT_TRUE(r.s.Write_Request.Line_Queue.empty());
}

TEST(PageTransmit, AutoTuningChannelRefusesBeforeAnythingChanges) {
    Rig r;
    setUpPage(r);
    r.s.Monitor_Data.StatusData(2) = qint16(0x800);
    QString labelDuringBox;
    // Captures Label2 while the refusal box is open, to show that it names the channel only while
    // the box is up.
    r.ui.duringBox = [&](const QString&) { labelDuringBox = r.w->Label2->text(); };
    r.ui.answers = {UiSeam::Answer::Yes};
    r.w->Command2_Click(2);
    // Channel 2's status word stops the transmit after its question 534 with box 503, before any
    // value is written or any chain is queued.
    EXPECT_EQ(r.boxTexts(), (QStringList{r.T(534), r.T(503)}));
    EXPECT_EQ(labelDuringBox, r.T(227) + " Ch03");
    EXPECT_TRUE(r.w->Label2->text().isEmpty());
    EXPECT_TRUE(queuedChains(r).isEmpty());
    for (int ch : {0, 1, 2, 5}) EXPECT_EQ(r.s.ParaData(ch, 29), 900) << ch;
}


// A box opened while the transmit is asked runs its own event loop on top:
// the chains of every channel still go out while it stays open, since no
// handler below it walks the channels or waits for them.
TEST(PageTransmit, ChainsGoOutWhileABoxIsOpenAboveThem) {
    app();
    QTemporaryDir dir;
    ScriptedUi ui;
    auto bank = std::make_shared<sim::ControllerBank>();
    // Ten simulated channels; the test waits until channel 9's PV has been read, so the start-up
    // scan is over before the transmit.
    for (int ch = 0; ch < 10; ++ch) bank->setChannel(ch, sim::plainChannel(ch));
    const ProgramOptions o = simulatedProgram(dir, bank);
    SettingsStore(o.settingsPath).saveAll({{"Time_Count", "0"}});
    Program program(o, numberedTable(), ui);
    program.Main();
    QVX720_INC& s = program.state();
    MainDisp& w = program.window();
    QElapsedTimer t;
    t.start();
    while (!s.Monitor_Data.PvRead(9) && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(s.Monitor_Data.PvRead(9));
    constexpr qint16 kSv = 123;
    // No controller already holds the test value, so a pass can only come from the transmit.
    for (int ch = 0; ch < 10; ++ch) ASSERT_NE(bank->controller(ch)->setting(Item::SV), kSv);
    s.AllPage_Data.AllParaData(Item::SV) = kSv;
    w.setOptionCheckValue(0, 1);
    const auto allSent = [&] {
        for (int ch = 0; ch < 10; ++ch)
            if (bank->controller(ch)->setting(Item::SV) != kSv) return false;
        return true;
    };
    const QString question = QStringLiteral("End?");
    bool boxDone = false, sentInBox = false, emptiedInBox = false;
    // The box "End?" runs a nested event loop that checks every 5 ms and stops once all
    // controllers hold the value and no transfer is running, or after 10 s. It records whether the
    // chains arrived and the panel emptied while the box was open.
    ui.duringBox = [&](const QString& text) {
        if (text != question) return;
        QEventLoop box;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &box, [&] {
            if (allSent() && !transferRunning(s)) box.quit();
        });
        poll.start(5);
        QTimer::singleShot(10000, &box, &QEventLoop::quit);
        box.exec();
        sentInBox = allSent();
        emptiedInBox = w.statusPanelText(4).isEmpty();
        boxDone = true;
    };
    // The box comes up from the next pass of the event loop, as a box of
    // another window would while the transmit is under way.
    QTimer::singleShot(0, &w, [&] {
        ui.messageBox(&w, question, QString(), UiSeam::Icon::Question, UiSeam::Buttons::YesNo);
    });
    ui.answers = {UiSeam::Answer::Yes};  // the transmit's question
    w.Command2_Click(2);
    // Right after the click, panel 4 shows T453 while the transfer runs.
    EXPECT_EQ(w.statusPanelText(4), QStringLiteral("T453"));
    t.restart();
    while (!boxDone && t.elapsed() < 15000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(sentInBox);
    EXPECT_TRUE(emptiedInBox);  // the transfer's panel empties with its last chain
    w.Timer4->stop();
}
