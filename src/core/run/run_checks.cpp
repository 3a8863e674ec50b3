/*
 * Input checks that come before a run. Each one shows its own refusal (plain boxes carry the
 * InputCheckCaption) and returns false or the field to focus, so the caller stops.
 * PrepareDestination sets request.destFolder twice: first to the bare destination, then to the
 * destination with the layout's subfolder appended. SummarizeMarks walks the whole selection list
 * and puts its current row back afterwards.
 */
#include "run/run_checks.h"

#include <sys/stat.h>

#include <filesystem>

#include "data/data_module.h"
#include "base/encoding.h"
#include "platform/platform.h"
#include "base/text.h"
#include "run/user_interaction.h"
#include "db/query.h"
#include "settings/settings_files.h"

namespace kel {

using namespace literals;

namespace {

bool isFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(FsPath(path), ec);
}

// One level only: a missing parent makes the creation fail.
bool createFolder(const std::string& path) {
    // Trailing slashes are stripped before mkdir, though a lone "/" is kept. A mkdir that fails
    // because the folder already exists still counts as success through the isFolder check.
    std::string native = cp1252ToUtf8(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    return ::mkdir(native.c_str(), 0777) == 0 || isFolder(path);
}

void plainBox(UserInteraction& ui, const std::string& text) {
    ShowAlert(ui, text, AlertKind::Plain, InputCheckCaption());
}

}  // namespace

std::string InputCheckCaption() { return "Geração de Arquivos"_w; }

bool PrepareDestination(DataModule& dm, const std::string& destinationText, const std::string& layoutName) {
    std::string dest = ReplaceAll(destinationText, "\"", "");
    if (Trim(dest).empty()) dest = HomeFolder();
    // "/home/x/out" and "/home/x/out/" both give "/home/x/out/".
    if (dest.back() != '/') dest += '/';
    dm.request.destFolder = dest;

    // The question is asked only when the folder is missing; answering No and a failed creation
    // both end in the same error box.
    bool exists = isFolder(dest);
    if (!exists &&
        AskYesNo(dm.ui, "O diretório \""_w + dest + "\" não existe, deseja cria-lo?"_w))
        exists = createFolder(dest);
    if (!exists) {
        plainBox(dm.ui, "Erro ao criar diretório."_w);
        return false;
    }
    // The layout's subfolder is created without asking.
    dm.request.destFolder = dest + layoutName + "/";
    if (!isFolder(dm.request.destFolder) && !createFolder(dm.request.destFolder)) {
        plainBox(dm.ui, "Erro ao criar diretório."_w);
        return false;
    }
    return true;
}

InputField CheckCloseUpFields(UserInteraction& ui, const std::string& sigla, const std::string& pharmacyCode,
                              bool newCloseUpLayout) {
    if (Trim(sigla).empty()) {
        plainBox(ui, "Preencha o campo \"Sigla\".");
        return InputField::Sigla;
    }
    // A code that does not read as a number, or that reads as 0, counts as unfilled.
    if (newCloseUpLayout && ParseInt32Or(pharmacyCode, 0) == 0) {
        plainBox(ui, "Preencha o campo \"Código da Farmácia\"."_w);
        return InputField::PharmacyCode;
    }
    return InputField::None;
}

InputField CheckTivitFields(UserInteraction& ui, const std::string& city, const std::string& distributorCnpj) {
    if (Trim(city).empty()) {
        plainBox(ui, "Preencha o campo \"Cod Cidade BMS\".");
        return InputField::TivitCity;
    }
    // Only the digits are counted, so the mask characters do not matter; there must be exactly 14.
    if (KeepDigits(distributorCnpj).size() != 14) {
        plainBox(ui, "Preencha o campo \"CNPJ Distribuidor\"");
        return InputField::TivitCnpj;
    }
    return InputField::None;
}

// For example, " 123 " gives "00123", and text that is not a number gives "00000".
std::string FormatTivitCityCode(const std::string& text) { return ZeroPadded(ParseInt32Or(Trim(text), 0), 5); }

bool CheckPrescriptionRule(DataModule& dm, const std::string& layoutName, bool prescriptionOnly) {
    if (LayoutNeedsPrescription(dm.appFolder(), layoutName) && !prescriptionOnly) {
        ShowAlert(dm.ui, "Este layout só pode ser gerado para vendas com receita"_w, AlertKind::Warning);
        return false;
    }
    return true;
}

MarkSummary SummarizeMarks(db::Query& list, const std::string& idColumn, const std::string& markColumn) {
    MarkSummary summary;
    // A closed list gives the default summary: no ids, all true, nothing marked.
    if (!list.isOpen()) return summary;
    std::int64_t keep = list.recNo();
    int idCol = list.columnIndex(idColumn), markCol = list.columnIndex(markColumn);
    std::vector<int> ids;
    for (list.first(); !list.eof(); list.next())
        if (list.field(markCol).asString() == "S") ids.push_back(list.field(idCol).asInteger());
    list.moveTo(keep);
    summary.marked = static_cast<int>(ids.size());
    // With 3 of 10 rows marked, ids holds the 3 ids and all is false. With none marked or all 10
    // marked, the ids are dropped, but marked still holds the count.
    summary.all = ids.empty() || static_cast<std::int64_t>(ids.size()) == list.recordCount();
    if (!summary.all) summary.ids = std::move(ids);
    return summary;
}

}  // namespace kel
