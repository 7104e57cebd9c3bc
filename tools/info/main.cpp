// kqxs-info [--db PATH]
// Loads the results file as the program does and prints its summary: how many
// days are stored, how many are usable for statistics, and the newest day.
#include "application/FilePlaces.h"
#include "core/DrawStore.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
class PrintedMessages : public MessageSink {
public:
    void showMessage(const QString& text) override {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        failed = true;
    }
    bool failed = false;
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString dbPath;
    if (args.size() == 1 &&
        (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        std::printf("usage: kqxs-info [--db PATH]\n");
        return 0;
    }
    if (args.size() == 2 && args[0] == QLatin1String("--db")) {
        dbPath = args[1];
    } else if (!args.isEmpty()) {
        std::fprintf(stderr, "usage: kqxs-info [--db PATH]\n");
        return 2;
    } else {
        QString error;
        dbPath = ReadyFilePlaces(true, &error).database;
        if (!error.isEmpty())
            std::fprintf(stderr, "kqxs-info: %s\n", error.toUtf8().constData());
    }
    PrintedMessages messages;
    DrawStore store(messages, dbPath);
    store.ConnectDatabase();
    store.LoadKQXSData();
    if (messages.failed)
        return 1;
    std::printf("%s\n", store.DataSummaryText(QLocale()).toUtf8().constData());
    std::printf("usable days: %d of %zu\n", store.FFullLookupTable().days(), store.draws().size());
    if (store.draws().empty())
        std::printf("%s\n", DrawStore::EmptyDataHint().toUtf8().constData());
    return 0;
}
