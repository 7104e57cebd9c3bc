#include "app/DesktopIdentity.h"
#include "application/CommandLine.h"
#include "application/FilePlaces.h"
#include "ui/main/BoxMessageSink.h"
#include "ui/main/StartupUpdate.h"
#include "ui/main/TfrmThongKe.h"
#include "ui/viewers/QtTranslation.h"
#include "ui/viewers/TfrmKQXS.h"
#include "ui/viewers/TfrmTanSuat.h"
#include "update/UpdateLog.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// --help and --version are answered on the terminal, without a window (and
// without a display). Anything else is left to the window: Qt reads its own
// options (-platform, -style, ...) there. The exit status when the program
// ends here, nothing when the window is to open.
std::optional<int> AnswerCommandLine(int argc, char** argv) {
    // A plain start has nothing to answer: no reader is made.
    if (argc <= 1)
        return std::nullopt;
    QCoreApplication reader(argc, argv);
    ProgramCommandLine line(
        QStringLiteral("kqxs"),
        QStringLiteral("Thống kê KQXS: thống kê các bộ lô theo kết quả xổ số miền Bắc. Mở cửa "
                       "sổ chính; lúc khởi động lấy các ngày còn thiếu từ các trang kết quả "
                       "(tắt được bằng [AutoUpdate] AtStart=0 trong KQXSUpdater.ini). Các công "
                       "cụ dòng lệnh: kqxs-thongke, kqxs-kiemdinh, kqxs-update, kqxs-info, "
                       "kqxs-import."),
        {QStringLiteral("kqxs\nMở cửa sổ chính."),
         QStringLiteral("kqxs --version\nIn phiên bản.")});
    try {
        line.parse(QCoreApplication::arguments());
        return std::nullopt;
    } catch (const CommandLineEnd& end) {
        if (!end.message.isEmpty())
            return std::nullopt;
        const QByteArray text = end.printed.toUtf8();
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kExitDone : kExitFailed;
    }
}

} // namespace

int main(int argc, char** argv) {
    // The update side's lines go to KQXSUpdater.log; on the terminal they only
    // help a developer, who sets KQXS_DEBUG to see them.
    ShowDebugLinesOnlyWhenAsked();
    if (const std::optional<int> status = AnswerCommandLine(argc, argv))
        return *status;
    QApplication app(argc, argv);
    // Qt's own buttons and dialog labels in Vietnamese, like the program's texts.
    QtTranslation::Install(app);
    // The application name, not a display name: Qt would append a display
    // name to the caption of every window.
    QApplication::setApplicationName(QStringLiteral("Phần Mềm Quenmor"));
    // The desktop entry of that name, and the program's icon on every window.
    SetDesktopIdentity();

    // Messages of the start-up have no window to sit over yet.
    BoxMessageSink messages;
    // An installed copy keeps its files in the user's data folder; its first
    // start there makes KQXS.db from the shipped history.
    QString placesError;
    const FilePlaces places = ReadyFilePlaces(true, &placesError);
    if (!placesError.isEmpty())
        messages.showMessage(QStringLiteral("Lỗi tạo file KQXS.db: ") + placesError);
    ThongKeOptions options;
    options.databasePath = places.database;
    options.settingsPath = places.settings;
    // The main window first (closing it ends the program), then the two
    // secondary windows, hidden until asked for. They belong to the main
    // window, so an open one does not keep the program alive; declared after
    // it, they are destroyed before it.
    TfrmThongKe frmThongKe(messages, options);
    messages.setParent(&frmThongKe);
    TfrmKQXS frmKQXS(messages, &frmThongKe);
    TfrmTanSuat frmTanSuat(messages, &frmThongKe);
    frmThongKe.setViewers(&frmKQXS, &frmTanSuat);

    // The days missing since the newest stored one are fetched before the
    // window loads the days and shows; the window keeps the update until it
    // closes.
    auto update = std::make_unique<StartupUpdate>(places.database, places.settings, places.log);
    update->run();
    frmThongKe.loadDays(std::move(update));
    frmThongKe.show();
    return app.exec();
}
