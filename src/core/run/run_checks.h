#pragma once
// The checks that come before a run, shared by the window and the command
// line so both refuse the same inputs with the same words.

#include <string>
#include <vector>

namespace kel {

class DataModule;
class UserInteraction;
namespace db { class Query; }

// Caption of the plain boxes of the input checks.
std::string InputCheckCaption();  // "Geração de Arquivos"

// Normalises the destination text (double quotes removed, the home folder
// when blank, a trailing "/"), offers to create a missing folder (one level),
// then creates the layout's subfolder. Sets request.destFolder to
// destination + layout name + "/". On failure shows "Erro ao criar
// diretório." and returns false.
bool PrepareDestination(DataModule& dm, const std::string& destinationText, const std::string& layoutName);

// Which input a check refused, so the window can put the focus there.
enum class InputField { None, Sigla, PharmacyCode, TivitCity, TivitCnpj };

// "Sigla" and, with the new layout, "Código da Farmácia". Shows the message.
InputField CheckCloseUpFields(UserInteraction& ui, const std::string& sigla, const std::string& pharmacyCode,
                              bool newCloseUpLayout);
// "Cod Cidade BMS" and "CNPJ Distribuidor". Shows the message.
InputField CheckTivitFields(UserInteraction& ui, const std::string& city, const std::string& distributorCnpj);

// The city code as the Tivit file wants it: trimmed, read as a number (0 when
// it is not one), five digits.
std::string FormatTivitCityCode(const std::string& text);

// Shows "Este layout só pode ser gerado para vendas com receita" when the
// layout needs prescriptions and the run does not ask for them only.
// Returns false in that case.
bool CheckPrescriptionRule(DataModule& dm, const std::string& layoutName, bool prescriptionOnly);

// The filter a selection list's marks give: the marked ids in list order;
// none marked or all marked both mean no filter (empty ids, all = true).
struct MarkSummary {
    std::vector<int> ids;
    bool all = true;
    int marked = 0;
};
MarkSummary SummarizeMarks(db::Query& list, const std::string& idColumn, const std::string& markColumn);

}  // namespace kel
