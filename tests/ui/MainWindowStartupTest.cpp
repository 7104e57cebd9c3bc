// Creation and destruction around the settings file and the start-up update.
#include "MainWindowFixture.h"

#include "NgayText.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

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
class BusyServer : public QThread {
public:
    BusyServer() {
        start();
        m_ready.acquire();
    }
    ~BusyServer() override {
        quit();
        wait();
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

protected:
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, [&server] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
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
    QSemaphore m_ready;
    quint16 m_port = 0;
};

void PointSourcesAt(const QString& settingsPath, const QString& base) {
    QSettings ini(settingsPath, QSettings::IniFormat);
    for (const char* key : {"Sources/Source1", "Sources/Source2", "Sources/Source3"})
        ini.setValue(QLatin1String(key), base);
    ini.setValue(QStringLiteral("HTTP/RetryCount"), 1);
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
    window = std::make_unique<TfrmThongKe>(messages, options);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(window->updateCompleted());
    EXPECT_EQ(window->drawStore().FKQXSData().size(), 70u);
    window.reset();
    // The coordinator saved its sections after the window's own.
    QSettings ini(settingsPath, QSettings::IniFormat);
    EXPECT_TRUE(ini.contains(QStringLiteral("AutoUpdate/Hour")));
    EXPECT_TRUE(ini.contains(QStringLiteral("ThongKe/SoLoTren1Bo")));
}

TEST_F(MainWindowTest, UpdateThatDoesNotCompleteIsCancelledAndStartUpGoesOn) {
    BusyServer server;
    PointSourcesAt(settingsPath, server.base());
    ThongKeOptions options;
    options.databasePath = databasePath; // its newest day is long past: days are missing
    options.settingsPath = settingsPath;
    options.startupWaitRounds = 2;
    QElapsedTimer clock;
    clock.start();
    window = std::make_unique<TfrmThongKe>(messages, options);
    EXPECT_LT(clock.elapsed(), 5000);
    // Two rounds were not enough for a thousand days: the wait cancelled it.
    QFile log(dir.filePath(QStringLiteral("KQXSUpdater.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Cancelling update operation"));
    // The days stored before the start are loaded as usual.
    EXPECT_EQ(window->drawStore().FKQXSData().size(), static_cast<size_t>(kDays));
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
    options.startupWaitRounds = 5;
    window = std::make_unique<TfrmThongKe>(messages, options);
    EXPECT_EQ(messages.messages, QStringList{QStringLiteral("Không tìm thấy file KQXS.db")});
    EXPECT_EQ(text("StatusBar1Summary"), QStringLiteral("KQXS có: 0 Ngày"));
    window.reset();
    EXPECT_FALSE(QFile::exists(options.databasePath));
}
