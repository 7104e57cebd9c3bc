/*
 * Turns command-line options into a checked run request. addTo() registers the options, read()
 * copies the given ones into the inputs and check() has CheckRunInputs turn these into the request
 * it stores, so they are called in that order. Unusable values end in a UsageError, and an option
 * that was not given mostly leaves its field as it was.
 */
#include "tools/common/RunOptions.h"

#include "application/FilePlaces.h"
#include "application/NumberInput.h"

#include <QLocale>
#include <algorithm>

namespace {

// A code or one of its names (case ignored), as the code's text; anything
// else is left for the window's checks to refuse.
QString CodeOrName(const QString& value, const QStringList& names) {
    const QString typed = value.trimmed();
    for (qsizetype i = 0; i < names.size(); ++i)
        if (typed.compare(names[i], Qt::CaseInsensitive) == 0)
            return QString::number(i);
    return typed;
}

} // namespace

// An option that read() looks up has to be in this list too.
void RunOptions::addTo(ProgramCommandLine& line) const {
    for (const QCommandLineOption* option :
         {&m_db, &m_format, &m_decimalComma, &m_days, &m_k, &m_threshold, &m_sort, &m_order,
          &m_workers, &m_fullWalk})
        line.add(*option);
}

void RunOptions::read(const ProgramCommandLine& line) {
    if (line.isSet(m_fullWalk))
        inputs.walk = SetWalk::Full;
    if (line.isSet(m_db))
        db = line.value(m_db);
    if (line.isSet(m_format)) {
        const QString value = line.value(m_format);
        if (value != QLatin1String("table") && value != QLatin1String("csv"))
            throw UsageError{
                QStringLiteral("--format nhận table hoặc csv, không phải \"%1\"").arg(value)};
        csv = value == QLatin1String("csv");
    }
    decimalComma = line.isSet(m_decimalComma);
    // Tested after --format has been read, because it depends on csv.
    if (decimalComma && !csv)
        throw UsageError{QStringLiteral("--decimal-comma chỉ dùng với --format csv")};
    // These three stay text here; their content is judged later, in check().
    if (line.isSet(m_days))
        inputs.SoNgayThongKe = TrimControl(line.value(m_days));
    if (line.isSet(m_k))
        inputs.SoLoTren1Bo = TrimControl(line.value(m_k));
    if (line.isSet(m_threshold))
        inputs.SoNhayXacDinhTrung = TrimControl(line.value(m_threshold));
    if (line.isSet(m_sort)) {
        // A name's position is its code, so the order matters: "win" becomes "1" and "ChomGan"
        // becomes "4", while a typed "3" goes to ReadInt unchanged.
        static const QStringList names = {"TongSoNhay", "Win", "TyLeVeDeu", "DangGan", "ChomGan"};
        inputs.KieuThongKe =
            ReadInt(CodeOrName(line.value(m_sort), names), QStringLiteral("--sort"));
    }
    if (line.isSet(m_order)) {
        static const QStringList names = {"desc", "asc"};
        inputs.SapXep = ReadInt(CodeOrName(line.value(m_order), names), QStringLiteral("--order"));
    }
    if (line.isSet(m_workers))
        workers = ReadInt(line.value(m_workers), QStringLiteral("--workers"));
}

// " (--k 11)": the option and value a refusal of the window's checks is about.
QString RunOptions::GivenValue(RunInput input) const {
    QString option;
    QString value;
    switch (input) {
    case RunInput::SoLoTren1Bo:
        option = QStringLiteral("--k"), value = inputs.SoLoTren1Bo;
        break;
    case RunInput::SoNgayThongKe:
        option = QStringLiteral("--days"), value = inputs.SoNgayThongKe;
        break;
    case RunInput::SoNhayXacDinhTrung:
        option = QStringLiteral("--threshold"), value = inputs.SoNhayXacDinhTrung;
        break;
    case RunInput::SoKetQuaHienThi:
        option = QStringLiteral("--results"), value = inputs.SoKetQuaHienThi;
        break;
    case RunInput::KieuThongKe:
        option = QStringLiteral("--sort"), value = QString::number(inputs.KieuThongKe);
        break;
    case RunInput::SapXep:
        option = QStringLiteral("--order"), value = QString::number(inputs.SapXep);
        break;
    // Other inputs have no option here, so the refusal's message stands alone.
    default:
        return {};
    }
    return QStringLiteral(" (%1 \"%2\")").arg(option, value);
}

// Completes the inputs with the worker count and decimal separator before they are checked, and
// stores the request only when nothing was refused.
void RunOptions::check() {
    inputs.workers = workers;
    inputs.decimalSeparator = decimalSeparator();
    RunInputCheck checked = CheckRunInputs(inputs);
    if (!checked.request)
        throw UsageError{checked.message + GivenValue(checked.faulty)};
    // Refused before the cap below, since std::min would let -1 through; 0 is accepted.
    if (workers < 0)
        throw UsageError{QStringLiteral("Số luồng không được âm!")};
    workers = std::min(workers, kMaxToolWorkers);
    inputs.workers = workers;
    // The request was built before the cap, so its own copy of the count has to be lowered as
    // well.
    checked.request->settings.workers = workers;
    m_request = *checked.request;
}

// Only the date is set here; the other fields keep what RunInputs starts with.
RunInputs RunOptions::DefaultInputs() {
    RunInputs defaults;
    defaults.NgayThongKe = TodayDayNumber();
    return defaults;
}

// A given path wins and the file places are not consulted. Otherwise an error from them is
// printed, but their database path is still returned.
QString RunOptions::databasePath() const {
    if (!db.isEmpty())
        return db;
    QString error;
    const FilePlaces places = ReadyFilePlaces(true, &error);
    if (!error.isEmpty())
        PrintErr(error + u'\n');
    return places.database;
}

// CSV output does not vary with the machine's locale: a point, or a comma on request. Tables
// follow the system's locale.
QChar RunOptions::decimalSeparator() const {
    if (csv)
        return decimalComma ? QChar(u',') : QChar(u'.');
    return QLocale::system().decimalPoint().at(0);
}
