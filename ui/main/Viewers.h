#pragma once

// The two secondary windows. Until the viewers library is part of the build,
// stand-ins with the same interface keep the main window complete.
#ifdef KQXS_HAVE_VIEWERS
#include "TfrmKQXS.h"
#include "TfrmTanSuat.h"
#else
#include "DrawStore.h"
#include "MessageSink.h"

#include <QDialog>
#include <vector>

class TfrmKQXS : public QDialog {
public:
    explicit TfrmKQXS(QWidget* parent = nullptr) : QDialog(parent) {
        setWindowTitle(QStringLiteral("Kết Quả Xổ Số"));
    }
    void LoadFromMemory(const std::vector<TKQXSRecord>& data) { m_days = data.size(); }
    size_t days() const { return m_days; }

private:
    size_t m_days = 0;
};

class TfrmTanSuat : public QDialog {
public:
    explicit TfrmTanSuat(MessageSink& messages, QWidget* parent = nullptr)
        : QDialog(parent), m_messages(messages) {
        setWindowTitle(QStringLiteral("Tần Suất Xuất Hiện Bộ Lô"));
    }
    void ShowTanSuat(const QString& BoLo, DayNumber, int, int, const std::vector<TKQXSRecord>&, int,
                     int, const QString&, const QString&, const QString&, int, int, int, int, int) {
        lastBoLo = BoLo;
        ++openings;
    }
    QString lastBoLo;
    int openings = 0;

private:
    MessageSink& m_messages;
};
#endif
