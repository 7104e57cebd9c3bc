#include "DrawStore.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <cstdio>

namespace {
class BoxMessages : public MessageSink {
public:
    void showMessage(const QString& text) override {
        QMessageBox::information(nullptr, QApplication::applicationDisplayName(), text);
    }
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationDisplayName(QStringLiteral("Phần Mềm Quenmor"));
    BoxMessages messages;
    DrawStore store(messages);
    store.ConnectDatabase();
    store.LoadKQXSData();
    QLabel summary(store.DataSummaryText(QLocale()));
    summary.setMinimumSize(400, 80);
    summary.show();
    return app.exec();
}
