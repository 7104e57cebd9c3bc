#include "KQXSDatabase.h"

#include "KqxsError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlRecord>
#include <atomic>

namespace {

QString nextConnectionName() {
    static std::atomic<quint64> counter{0};
    return QStringLiteral("kqxs-%1").arg(++counter);
}

const QString kUpsertSql = QStringLiteral(
    "INSERT OR REPLACE INTO KQXS (Ngay, Thu, GDB, G1_1, G2_1, G2_2, G3_1, G3_2, G3_3, G3_4, G3_5, "
    "G3_6, G4_1, G4_2, G4_3, G4_4, G5_1, G5_2, G5_3, G5_4, G5_5, G5_6, G6_1, G6_2, G6_3, G7_1, "
    "G7_2, G7_3, G7_4) VALUES (:Ngay, :Thu, :GDB, :G1_1, :G2_1, :G2_2, :G3_1, :G3_2, :G3_3, "
    ":G3_4, :G3_5, :G3_6, :G4_1, :G4_2, :G4_3, :G4_4, :G5_1, :G5_2, :G5_3, :G5_4, :G5_5, :G5_6, "
    ":G6_1, :G6_2, :G6_3, :G7_1, :G7_2, :G7_3, :G7_4)");

// Values are bound and read as text: a prize 05 must stay 05, and an unknown
// prize is stored as an empty text rather than NULL.
QString textOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}
QVariant asText(const QString& s) {
    return s.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(s);
}

} // namespace

KQXSDatabase::KQXSDatabase(QString path, OpenMode mode)
    : m_path(std::move(path)), m_mode(mode), m_connectionName(nextConnectionName()) {}

KQXSDatabase::~KQXSDatabase() {
    m_upsert.reset();
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QString KQXSDatabase::defaultPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("KQXS.db"));
}

QString KQXSDatabase::createTableSql() {
    QFile schema(QStringLiteral(":/kqxs/KQXS.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        throw KqxsError(QStringLiteral("KQXS table definition is missing"));
    return QString::fromUtf8(schema.readAll());
}

void KQXSDatabase::open() {
    if (isOpen())
        return;
    const bool existed = QFile::exists(m_path);
    if (!existed && m_mode == OpenMode::ExistingFile)
        throw KqxsError(QStringLiteral("Không tìm thấy file %1").arg(m_path));
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open())
        throw KqxsError(db.lastError().text());
    if (!existed) {
        QSqlQuery create(db);
        if (!create.exec(createTableSql()))
            fail(create);
    }
}

void KQXSDatabase::close() {
    m_upsert.reset();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::database(m_connectionName, false).close();
}

bool KQXSDatabase::isOpen() const {
    return QSqlDatabase::contains(m_connectionName) &&
           QSqlDatabase::database(m_connectionName, false).isOpen();
}

void KQXSDatabase::ensureOpen() {
    // A statement run on a closed connection opens it again first.
    if (!isOpen())
        open();
}

void KQXSDatabase::fail(const QSqlQuery& query) const {
    const QSqlError error = query.lastError();
    throw KqxsError(error.text().isEmpty() ? QStringLiteral("database error") : error.text());
}

void KQXSDatabase::loadAll(std::vector<TKQXSRecord>& out) {
    ensureOpen();
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT * FROM KQXS ORDER BY Ngay")))
        fail(query);
    const QSqlRecord columns = query.record();
    const int idCol = columns.indexOf(QStringLiteral("ID"));
    const int ngayCol = columns.indexOf(QStringLiteral("Ngay"));
    const int thuCol = columns.indexOf(QStringLiteral("Thu"));
    std::array<int, kPrizeCount> prizeCols{};
    for (int i = 0; i < kPrizeCount; ++i)
        prizeCols[i] = columns.indexOf(QLatin1String(kPrizeNames[i]));
    auto column = [&query](int index) { return index < 0 ? QVariant() : query.value(index); };
    while (query.next()) {
        TKQXSRecord r;
        r.ID = column(idCol).toInt();
        r.Ngay = textOf(column(ngayCol));
        r.NgayDate = ParseNgayText(r.Ngay);
        r.Thu = textOf(column(thuCol));
        for (int i = 0; i < kPrizeCount; ++i)
            r.Prizes[i] = textOf(column(prizeCols[i]));
        out.push_back(std::move(r));
    }
    if (query.lastError().isValid())
        fail(query);
}

QVariant KQXSDatabase::lastStoredDay() {
    ensureOpen();
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(QStringLiteral("SELECT MAX(Ngay) as LastDate FROM KQXS")))
        fail(query);
    if (!query.next())
        return {};
    const QVariant v = query.value(QStringLiteral("LastDate"));
    return v.isNull() ? QVariant() : QVariant(v.toString());
}

QStringList KQXSDatabase::storedDaysBetween(const QString& fromDate, const QString& toDate) {
    ensureOpen();
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    if (!query.prepare(
            QStringLiteral("SELECT Ngay FROM KQXS WHERE Ngay BETWEEN :FromDate AND :ToDate")))
        fail(query);
    query.bindValue(QStringLiteral(":FromDate"), fromDate);
    query.bindValue(QStringLiteral(":ToDate"), toDate);
    if (!query.exec())
        fail(query);
    QStringList days;
    while (query.next())
        days.append(textOf(query.value(0)));
    return days;
}

void KQXSDatabase::upsert(const TKQXSRecord& record) {
    ensureOpen();
    if (!m_upsert) {
        auto q = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connectionName, false));
        if (!q->prepare(kUpsertSql))
            fail(*q);
        m_upsert = std::move(q);
    }
    QSqlQuery& q = *m_upsert;
    q.bindValue(QStringLiteral(":Ngay"), asText(record.Ngay));
    q.bindValue(QStringLiteral(":Thu"), asText(record.Thu));
    for (int i = 0; i < kPrizeCount; ++i)
        q.bindValue(QLatin1Char(':') + QLatin1String(kPrizeNames[i]), asText(record.Prizes[i]));
    if (!q.exec())
        fail(q);
}

void KQXSDatabase::upsertAll(const std::vector<TKQXSRecord>& records) {
    beginTransaction();
    try {
        for (const TKQXSRecord& r : records)
            upsert(r);
        commit();
    } catch (...) {
        try {
            rollback();
        } catch (...) {
        }
        throw;
    }
}

void KQXSDatabase::beginTransaction() {
    ensureOpen();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.transaction())
        throw KqxsError(db.lastError().text());
}

void KQXSDatabase::commit() {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.commit())
        throw KqxsError(db.lastError().text());
}

void KQXSDatabase::rollback() {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.rollback())
        throw KqxsError(db.lastError().text());
}
