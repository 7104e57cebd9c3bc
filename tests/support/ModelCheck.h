#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QStringList>
#include <memory>

// Watches a model with Qt's QAbstractItemModelTester for as long as it lives:
// the model's structure, its data for every role and every signal it sends
// while the test changes it. The tester's reports are collected instead of
// aborting, so a test states them with EXPECT_EQ(check.faults(), QStringList()).
class ModelCheck {
public:
    explicit ModelCheck(QAbstractItemModel* model) {
        s_faults = &m_faults;
        s_previous = qInstallMessageHandler(&ModelCheck::collect);
        m_tester = std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    ~ModelCheck() {
        m_tester.reset();
        qInstallMessageHandler(s_previous);
        s_faults = nullptr;
    }
    ModelCheck(const ModelCheck&) = delete;
    ModelCheck& operator=(const ModelCheck&) = delete;

    const QStringList& faults() const { return m_faults; }

private:
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (s_faults && type != QtDebugMsg && type != QtInfoMsg &&
            QLatin1String(context.category) == QLatin1String("qt.modeltest"))
            s_faults->append(text);
        else if (s_previous)
            s_previous(type, context, text);
    }

    // The message handler is a plain function: it reaches the one check alive
    // through these.
    static inline QStringList* s_faults = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    QStringList m_faults;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};
