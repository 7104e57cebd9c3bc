// Creation and destruction around the settings file and the start-up update.
#include "tests/ui/MainWindowFixture.h"

#include "core/NgayText.h"
#include "ui/main/TfrmCapNhat.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>

TEST_F(MainWindowTest, InputsAreSavedAtCloseAndRestoredAtStart) {
    window = openWindow();
    typeInto("edtSoNgayThongKe", QStringLiteral("20"));
    typeInto("edtSoLoTren1Bo", QStringLiteral("3"));
    typeInto("edtSoNhayXacDinhTrung", QStringLiteral("2"));
    control<QComboBox>("cbbKieuThongKe")->setCurrentIndex(4);
    control<QComboBox>("cbbSapXep")->setCurrentIndex(1);
    typeInto("edtSoKetQuaHienThi", QStringLiteral("77"));
    typeInto("edtSoConLoCanLoc", QString());
    control<QDateEdit>("dtpNgayThongKe")->setDate(knownDay());
    control<QPlainTextEdit>("edtLoCanLoc")->setPlainText(QStringLiteral("27, 05"));
    click("btnTinhTrung"); // "Số Nháy Trúng: 3/2 Lô." is saved as 0
    window.reset();

    QSettings ini(settingsPath, QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("ThongKe/NgayThongKe")).toString(),
              QStringLiteral("2024-02-10"));
    EXPECT_EQ(ini.value(QStringLiteral("ThongKe/SoNhayTrung")).toInt(), 0);
    EXPECT_EQ(ini.value(QStringLiteral("ThongKe/SoConLoCanLoc")).toString(), QString());

    window = openWindow();
    EXPECT_EQ(control<QLineEdit>("edtSoNgayThongKe")->text(), QStringLiteral("20"));
    EXPECT_EQ(control<QLineEdit>("edtSoLoTren1Bo")->text(), QStringLiteral("3"));
    EXPECT_EQ(text("lblProgressDetail"), QStringLiteral("0/161.700"));
    EXPECT_EQ(control<QLineEdit>("edtSoNhayXacDinhTrung")->text(), QStringLiteral("2"));
    EXPECT_EQ(control<QComboBox>("cbbKieuThongKe")->currentIndex(), 4);
    EXPECT_EQ(control<QComboBox>("cbbSapXep")->currentIndex(), 1);
    EXPECT_EQ(control<QLineEdit>("edtSoKetQuaHienThi")->text(), QStringLiteral("77"));
    EXPECT_EQ(control<QLineEdit>("edtSoConLoCanLoc")->text(), QString());
    EXPECT_EQ(control<QDateEdit>("dtpNgayThongKe")->date(), knownDay());
    EXPECT_EQ(control<QPlainTextEdit>("edtLoCanLoc")->toPlainText(), QStringLiteral("27, 05"));
    EXPECT_EQ(text("lblSoNhayTrung"), QStringLiteral("Số Nháy Trúng: 0"));
    window.reset();

    // A number caption survives; a date that is no day leaves today.
    {
        QSettings edit(settingsPath, QSettings::IniFormat);
        edit.setValue(QStringLiteral("ThongKe/SoNhayTrung"), 7);
        edit.setValue(QStringLiteral("ThongKe/NgayThongKe"), QStringLiteral("10/02/2024"));
    }
    window = openWindow();
    EXPECT_EQ(text("lblSoNhayTrung"), QStringLiteral("Số Nháy Trúng: 7"));
    EXPECT_EQ(control<QDateEdit>("dtpNgayThongKe")->date(), QDate::currentDate());
    EXPECT_TRUE(messages.messages.isEmpty());
}

// A hand-edited settings file: closing the window writes its inputs, and
// every line stays as it was written when they did not change.
TEST_F(MainWindowTest, ClosingKeepsAHandWrittenSettingsFileByteForByte) {
    chanceHistories = -1; // as the file has it: the default, not written
    const QByteArray handWritten = "; Settings, edited by hand.\r\n"
                                   "[ThongKe]\r\n"
                                   "SoNgayThongKe = 20\r\n"
                                   "SoLoTren1Bo=3\r\n"
                                   "SoNhayXacDinhTrung=1\r\n"
                                   "KieuThongKe=2\r\n"
                                   "SapXep=1\r\n"
                                   "SoKetQuaHienThi=77\r\n"
                                   "SoConLoCanLoc=10\r\n"
                                   "NgayThongKe=2024-02-10\r\n"
                                   "# the memo, as typed\r\n"
                                   "LoCanLoc=\"27, 05;  12\"\r\n"
                                   "SoNhayTrung=0\r\n"
                                   "\r\n"
                                   "[Backup]\r\n"
                                   "Path=C:\\Users\\me\\file.txt\r\n"
                                   "Note=a;b\r\n"
                                   "key with spaces = kept ; as written";
    {
        QFile file(settingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(handWritten);
    }
    window = openWindow();
    EXPECT_EQ(control<QPlainTextEdit>("edtLoCanLoc")->toPlainText(), QStringLiteral("27, 05;  12"));
    EXPECT_EQ(control<QComboBox>("cbbKieuThongKe")->currentIndex(), 2);
    window.reset();
    QFile file(settingsPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), handWritten);
    file.close();

    // A changed input changes its own line only.
    window = openWindow();
    typeInto("edtSoNgayThongKe", QStringLiteral("45"));
    window.reset();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray expected = handWritten;
    expected.replace("SoNgayThongKe = 20", "SoNgayThongKe = 45");
    EXPECT_EQ(file.readAll(), expected);
}

namespace {
// A results source that is always busy: every request gets 503 at once. It
// runs on its own thread, so it answers whatever the main thread is doing.
// A silent one accepts every connection and never answers.
class BusyServer : public QThread {
public:
    explicit BusyServer(bool silent = false) : m_silent(silent) {
        start();
        m_ready.acquire();
    }
    ~BusyServer() override {
        quit();
        wait();
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // Connections made to it so far: one a request.
    int requests() const { return m_requests; }

protected:
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, [this, &server] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++m_requests;
                if (m_silent)
                    continue; // the server owns the socket and closes it at the end
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                                  "Connection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_ready.release();
        exec();
    }

private:
    const bool m_silent;
    QSemaphore m_ready;
    quint16 m_port = 0;
    std::atomic<int> m_requests = 0;
};

void PointSourcesAt(const QString& settingsPath, const QString& base) {
    QSettings ini(settingsPath, QSettings::IniFormat);
    for (const char* key : {"Sources/Source1", "Sources/Source2", "Sources/Source3"})
        ini.setValue(QLatin1String(key), base);
    ini.setValue(QStringLiteral("HTTP/RetryCount"), 1);
    // Stored days asked again would make a start that misses nothing wait too.
    ini.setValue(QStringLiteral("Sources/RecheckDays"), 0);
}

// Looks at the start-up progress window from inside the start-up wait: when
// it was shown, what it said, and, when told so, clicks its button.
class ProgressWatch : public QObject {
public:
    // clickWhen: given the text of the window, whether to click it now.
    explicit ProgressWatch(std::function<bool(const QString&)> clickWhen = {})
        : m_clickWhen(std::move(clickWhen)) {
        qApp->installEventFilter(this);
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { look(); });
        m_poll.start();
    }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

    static TfrmCapNhat* Window() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<TfrmCapNhat*>(w))
                return progress;
        return nullptr;
    }

    bool shown = false;
    QStringList texts; // every text seen, in order
    bool clicked = false;
    bool hiddenAtOnce = false; // the click itself closed the window
    QElapsedTimer sinceClick;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<TfrmCapNhat*>(watched))
            shown = true;
        return false;
    }

private:
    void look() {
        TfrmCapNhat* window = Window();
        if (!window || !window->isVisible())
            return;
        const QString text = window->statusText();
        if (texts.isEmpty() || texts.back() != text)
            texts << text;
        if (!clicked && m_clickWhen && m_clickWhen(text)) {
            clicked = true;
            sinceClick.start();
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("btnBoQua")),
                              Qt::LeftButton);
            hiddenAtOnce = !window->isVisible();
        }
    }

    std::function<bool(const QString&)> m_clickWhen;
    QTimer m_poll;
};

// "Đã xử lý 5/1.020 ngày" as {5, 1020}; {-1, -1} for any other text.
std::pair<int, int> DaysOf(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^Đã xử lý ([\\d.]+)/([\\d.]+) ngày$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return {-1, -1};
    return {m.captured(1).remove(u'.').toInt(), m.captured(2).remove(u'.').toInt()};
}
} // namespace

TEST_F(MainWindowTest, NothingMissingMeansNoWaitAtStart) {
    BusyServer server;
    PointSourcesAt(settingsPath, server.base());
    const QString current = dir.filePath(QStringLiteral("current.db"));
    // Today and the days the update looks back over are all stored.
    WriteDatabase(current, MakeDays(QDate::currentDate().addDays(-69), 70, 3));
    ThongKeOptions options;
    options.databasePath = current;
    options.settingsPath = settingsPath;
    QElapsedTimer clock;
    clock.start();
    ProgressWatch watch;
    window = startWindow(options);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(window->updateCompleted());
    EXPECT_FALSE(watch.shown); // no wait, no progress window
    EXPECT_EQ(window->drawStore().draws().size(), 70u);
    EXPECT_EQ(window->updateStatusText(), QString()); // nothing to say
    window.reset();
    // The coordinator saved its sections after the window's own.
    QSettings ini(settingsPath, QSettings::IniFormat);
    EXPECT_TRUE(ini.contains(QStringLiteral("AutoUpdate/Hour")));
    EXPECT_EQ(ini.value(QStringLiteral("AutoUpdate/AtStart")).toString(), QStringLiteral("1"));
    EXPECT_TRUE(ini.contains(QStringLiteral("ThongKe/SoLoTren1Bo")));
}

// [AutoUpdate] AtStart=0: the start asks no source, though days are
// missing, and the status line says the update at start is off. The setting
// stays in the file.
TEST_F(MainWindowTest, UpdateAtStartTurnedOffAsksForNothing) {
    BusyServer server;
    PointSourcesAt(settingsPath, server.base());
    QSettings(settingsPath, QSettings::IniFormat).setValue(QStringLiteral("AutoUpdate/AtStart"), 0);
    ThongKeOptions options;
    options.databasePath = databasePath; // its newest day is long past: days are missing
    options.settingsPath = settingsPath;
    ProgressWatch watch;
    window = startWindow(options);
    EXPECT_FALSE(watch.shown);
    EXPECT_FALSE(window->updateCompleted());
    EXPECT_EQ(window->drawStore().draws().size(), static_cast<size_t>(kDays));
    EXPECT_EQ(window->updateStatusText(), QStringLiteral("Cập nhật khi khởi động đang tắt"));
    EXPECT_FALSE(control<QLabel>("StatusBar1Update")->isHidden());
    window.reset();
    QFile log(dir.filePath(QStringLiteral("KQXSUpdater.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.contains("Update at start turned off")) << logged.toStdString();
    // The update never began, so no request can still be on its way.
    EXPECT_FALSE(logged.contains("Starting missing dates update")) << logged.toStdString();
    EXPECT_EQ(server.requests(), 0);
    EXPECT_EQ(QSettings(settingsPath, QSettings::IniFormat)
                  .value(QStringLiteral("AutoUpdate/AtStart"))
                  .toString(),
              QStringLiteral("0"));
}

// A settings file that cannot be read (here a folder of that name) is said
// in red on the status line, where the update's problems are; the program
// runs on the defaults.
TEST_F(MainWindowTest, ASettingsFileThatCannotBeReadIsSaidOnTheStatusLine) {
    ASSERT_TRUE(QDir().mkdir(settingsPath));
    const QString current = dir.filePath(QStringLiteral("current.db"));
    // Nothing is missing, so the defaults' sources are never asked.
    WriteDatabase(current, MakeDays(QDate::currentDate().addDays(-69), 70, 3));
    ThongKeOptions options;
    options.databasePath = current;
    options.settingsPath = settingsPath;
    window = startWindow(options);
    EXPECT_TRUE(window->updateCompleted());
    const QString text = window->updateStatusText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Không đọc được file cài đặt ") +
                                QDir::toNativeSeparators(settingsPath) + QStringLiteral(": ")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("; dùng giá trị mặc định"))) << text.toStdString();
    QLabel* shown = control<QLabel>("StatusBar1Update");
    EXPECT_EQ(shown->text(), text);
    EXPECT_FALSE(shown->isHidden());
    EXPECT_TRUE(shown->styleSheet().contains(QStringLiteral("#b00000")));
}

// Creating the window fetches nothing and waits for nothing: the update is
// the program start's, between the window's creation and its loading the days.
TEST_F(MainWindowTest, CreatingTheWindowLeavesTheUpdateToTheStart) {
    BusyServer server;
    PointSourcesAt(settingsPath, server.base());
    ThongKeOptions options;
    options.databasePath = databasePath; // its newest day is long past: days are missing
    options.settingsPath = settingsPath;
    ProgressWatch watch;
    window = std::make_unique<TfrmThongKe>(messages, options);
    EXPECT_FALSE(watch.shown);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("KQXSUpdater.log"))));
    EXPECT_TRUE(window->drawStore().draws().empty());
    window->loadDays();
    EXPECT_FALSE(watch.shown);
    EXPECT_FALSE(window->updateCompleted());
    EXPECT_EQ(window->drawStore().draws().size(), static_cast<size_t>(kDays));
    EXPECT_EQ(window->updateStatusText(), QString()); // no update ran: nothing to say
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

TEST_F(MainWindowTest, UpdateThatDoesNotCompleteIsCancelledAndStartUpGoesOn) {
    BusyServer server;
    PointSourcesAt(settingsPath, server.base());
    ThongKeOptions options;
    options.databasePath = databasePath; // its newest day is long past: days are missing
    options.settingsPath = settingsPath;
    QElapsedTimer clock;
    clock.start();
    window = startWindow(options, 2);
    EXPECT_LT(clock.elapsed(), 5000);
    // Two rounds were not enough for a thousand days: the wait cancelled it.
    QFile log(dir.filePath(QStringLiteral("KQXSUpdater.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Cancelling update operation"));
    // The days stored before the start are loaded as usual, and the status
    // line says the data stop there.
    EXPECT_EQ(window->drawStore().draws().size(), static_cast<size_t>(kDays));
    EXPECT_EQ(window->updateStatusText(),
              QStringLiteral("Không cập nhật được — dữ liệu đến 29/02/2024"));
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
    window.reset();
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST_F(MainWindowTest, MissingDatabaseIsNotCreatedByTheStartUpUpdate) {
    BusyServer server;
    PointSourcesAt(settingsPath, server.base());
    ThongKeOptions options;
    options.databasePath = dir.filePath(QStringLiteral("absent.db"));
    options.settingsPath = settingsPath;
    window = startWindow(options, 5);
    EXPECT_EQ(messages.messages, QStringList{QStringLiteral("Không tìm thấy file KQXS.db")});
    EXPECT_EQ(text("StatusBar1Summary"), QStringLiteral("KQXS có: 0 Ngày"));
    window.reset();
    EXPECT_FALSE(QFile::exists(options.databasePath));
}

// While the start-up update runs, a window says so and counts the days; its
// button ends the wait at once, and start-up goes on as after a wait that ran
// out: cancel, then load what is stored.
TEST_F(MainWindowTest, StartUpProgressCountsAndItsButtonEndsTheWait) {
    BusyServer server;
    PointSourcesAt(settingsPath, server.base());
    ThongKeOptions options;
    options.databasePath = databasePath; // its newest day is long past: ~1000 days are missing
    options.settingsPath = settingsPath;
    ProgressWatch watch([](const QString& text) { return DaysOf(text).first >= 5; });
    QElapsedTimer clock;
    clock.start();
    window = startWindow(options);
    ASSERT_TRUE(watch.clicked) << watch.texts.join('|').toStdString();
    // The click ended the wait and the update is let go, not waited for: the
    // window is ready soon after, never after the 30 s of the full wait nor
    // the cancel's 5 s.
    EXPECT_TRUE(watch.hiddenAtOnce);
    EXPECT_LT(watch.sinceClick.elapsed(), 3000);
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_TRUE(watch.shown);
    EXPECT_EQ(ProgressWatch::Window(), nullptr); // closed when the wait ended

    // It counted up to the total of the missing days, from the first report on.
    int total = -1;
    int last = -1;
    for (const QString& text : watch.texts) {
        const auto [processed, of] = DaysOf(text);
        if (of < 0)
            continue;
        if (total < 0)
            total = of;
        EXPECT_EQ(of, total);
        EXPECT_GE(processed, last);
        last = processed;
    }
    EXPECT_GT(total, 900);
    EXPECT_GE(last, 5);
    EXPECT_LT(last, total);

    QFile log(dir.filePath(QStringLiteral("KQXSUpdater.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Cancelling update operation"));
    EXPECT_EQ(window->drawStore().draws().size(), static_cast<size_t>(kDays));
    EXPECT_EQ(window->updateStatusText(),
              QStringLiteral("Không cập nhật được — dữ liệu đến 29/02/2024"));
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

TEST_F(MainWindowTest, StartUpProgressClosesWhenTheUpdateEnds) {
    BusyServer server;
    PointSourcesAt(settingsPath, server.base());
    const QString recent = dir.filePath(QStringLiteral("recent.db"));
    WriteDatabase(recent, MakeDays(QDate::currentDate().addDays(-12), 10, 3)); // 2 or 3 missing
    ThongKeOptions options;
    options.databasePath = recent;
    options.settingsPath = settingsPath;
    ProgressWatch watch;
    window = startWindow(options);
    EXPECT_TRUE(window->updateCompleted());
    EXPECT_TRUE(watch.shown);
    EXPECT_FALSE(watch.clicked);
    EXPECT_EQ(ProgressWatch::Window(), nullptr);
    EXPECT_EQ(window->drawStore().draws().size(), 10u);
    // No source answered: the status line says the data stop at the newest day.
    EXPECT_TRUE(
        window->updateStatusText().startsWith(QStringLiteral("Không cập nhật được — dữ liệu đến ")))
        << window->updateStatusText().toStdString();
}

// An empty results file names the two ways to fill it; a file with days
// shows no such hint.
TEST_F(MainWindowTest, EmptyResultsFileSaysHowToFillIt) {
    const QString empty = dir.filePath(QStringLiteral("empty.db"));
    WriteDatabase(empty, {});
    window = openWindow(empty);
    EXPECT_EQ(text("StatusBar1Summary"), QStringLiteral("KQXS có: 0 Ngày"));
    const QString hint = text("StatusBar1Hint");
    EXPECT_TRUE(hint.contains(QStringLiteral("kqxs-update"))) << hint.toStdString();
    EXPECT_TRUE(hint.contains(QStringLiteral("kqxs-import"))) << hint.toStdString();
    EXPECT_TRUE(control<QLabel>("StatusBar1Hint")->isVisible());
    window.reset();

    window = openWindow();
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("StatusBar1Hint")), nullptr);
}

// A given-up update can go on waiting on the network after the window has
// appeared; the window must still paint (Qt paints with the help of its
// global thread pool, which the update must leave alone).
TEST_F(MainWindowTest, WindowPaintsWhileAGivenUpUpdateStillWaitsOnTheNetwork) {
    BusyServer server(true);
    PointSourcesAt(settingsPath, server.base());
    {
        QSettings ini(settingsPath, QSettings::IniFormat);
        ini.setValue(QStringLiteral("HTTP/TimeoutMs"), 20000);
    }
    ThongKeOptions options;
    options.databasePath = databasePath;
    options.settingsPath = settingsPath;
    // A second: the task marks its thousand days to ask again, then waits on
    // the network, where the wait gives it up.
    window = startWindow(options, 10);
    QFile log(dir.filePath(QStringLiteral("KQXSUpdater.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    ASSERT_TRUE(log.readAll().contains("Task did not complete within timeout"));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QElapsedTimer clock;
    clock.start();
    const QImage painted = window->grab().toImage();
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(painted.isNull());
}
