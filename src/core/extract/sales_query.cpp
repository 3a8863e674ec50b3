#include "extract/sales_query.h"

#include <stdexcept>

#include "base/encoding.h"
#include "run/export_request.h"

namespace kel {

namespace {

// One column of the statement: its expression in each part. An empty
// transfer expression marks the three columns only the branch-list builder
// has (the transfer part exists only in the single-branch builder).
struct Column {
    const char* movementList;     // movement part, branch-list builder
    const char* movementSingle;   // movement part, single-branch builder (nullptr: as list)
    const char* prescription;     // prescription-record part
    const char* transfer;         // transfer part
    bool listOnly;
};

constexpr const char* kBranchPlaceholder = "\x01";  // replaced by the branch expression

const Column kColumns[] = {
    {kBranchPlaceholder, nullptr, "receitas_crm.filial_id", "ft.filial_id", false},
    {"movment.produto_id", nullptr, "receitas_crm.produto_id", "m.produto_id", false},
    {"movment.data_hora", nullptr, "receitas_crm.data_hora", "m.data_hora", false},
    {"IF(venda_receita.qtde > 0, COALESCE(venda_receita.qtde, ABS(movment.quanti_uni)), "
     "COALESCE(ABS(movment.quanti_uni), venda_receita.qtde)) AS quanti_uni",
     nullptr, "receitas_crm.quanti_uni", "ABS(m.quanti_uni) AS quanti_uni", false},
    {"movment.valor_tot", nullptr, "receitas_crm.valor_tot", "m.valor_tot", false},
    {"movment.preco_unit", nullptr, "receitas_crm.preco_unit", "m.preco_unit", false},
    {"movment.numlanc", nullptr, "receitas_crm.numlanc", "m.numlanc", false},
    {"movment.clientes_id", nullptr, "receitas_crm.clientes_id", "ft.filial_id AS clientes_id", false},
    {"movment.usuario_id", nullptr, "receitas_crm.usuario_id", "m.usuario_id", false},
    {"venda_receita.numero AS num_receita", nullptr, "receitas_crm.num_receita", "null AS num_receita", false},
    {"venda_receita.data AS dtreceita", nullptr, "receitas_crm.dtreceita", "null AS dtreceita", false},
    {"venda_receita.medico_endereco_id AS enderecos_id", nullptr, "receitas_crm.enderecos_id",
     "null AS enderecos_id", false},
    {"0 AS oper", nullptr, "0 AS oper", "0 AS oper", false},
    {"medico.MEDICO_ID", nullptr, "medico.MEDICO_ID", "null AS MEDICO_ID", false},
    {"medico.NOME AS nom_medico", nullptr, "medico.NOME AS nom_medico", "null AS nom_medico", false},
    {"COALESCE(medico_enderecos.ENDERECO, medico.endereco) AS med_endereco", nullptr,
     "medico.ENDERECO AS med_endereco", "null AS med_endereco", false},
    {"COALESCE(medico_enderecos.numero, medico.numero) AS med_numero", nullptr, "medico.numero AS med_numero",
     "null AS med_numero", false},
    {"COALESCE(medico_enderecos.BAIRRO, medico.bairro) AS med_bairro", nullptr, "medico.BAIRRO AS med_bairro",
     "null AS med_bairro", false},
    {"COALESCE(medico_enderecos.cidade_id, medico.cidade_id) AS med_cidade_id", nullptr,
     "medico.cidade_id AS med_cidade_id", "null AS med_cidade_id", false},
    {"COALESCE(medico_enderecos.CEP, medico.cep) AS med_cep", nullptr, "medico.CEP AS med_cep", "null AS med_cep",
     false},
    {"COALESCE(medico.TELEFONE, medico.telefone) AS med_fone", nullptr, "medico.TELEFONE AS med_fone",
     "null AS med_fone", false},
    {"medico.CRM as crm", nullptr, "medico.CRM as crm", "null AS crm", false},
    {"concat(upper(if(medico.tipo = \"\", \"CRM\", medico.tipo)), lpad(medico.crm, if(medico.tipo = \"CRMV\", 8, 9), "
     "\"0\"), upper(medico.uf_conselho)) as crm_ims",
     nullptr,
     "concat(upper(if(medico.tipo = \"\", \"CRM\", medico.tipo)), lpad(medico.crm, if(medico.tipo = \"CRMV\", 8, 9), "
     "\"0\"), upper(medico.uf_conselho)) as crm_ims",
     "null AS crm_ims", false},
    {"COALESCE(medico.uf_conselho, medico_enderecos.uf) AS med_uf", nullptr, "medico.uf AS med_uf", "null AS med_uf",
     false},
    {"medico.DTCADASTRO AS med_cadastro", nullptr, "medico.DTCADASTRO AS med_cadastro", "null AS med_cadastro", false},
    {"medico.tipo AS med_tipo", nullptr, "medico.tipo AS med_tipo", "null AS med_tipo", false},
    {"venda_sngpc.comprador_nome AS nom_cli", "COALESCE(venda_sngpc.comprador_nome, clientes.nome) AS nom_cli",
     "clientes.nome AS nom_cli", "ft.nome AS nom_cli", false},
    {"venda_sngpc.comprador_doc_tipo AS fis_jur", "clientes.fis_jur", "clientes.fis_jur", "\"J\" AS fis_jur", false},
    {"venda_sngpc.comprador_doc_num AS doc_1", "IF(clientes.fis_jur = \"F\", clientes.cpf, clientes.cgc) AS doc_1",
     "IF(clientes.fis_jur = \"F\", clientes.cpf, clientes.cgc) AS doc_1", "ft.cgc AS doc_1", false},
    {"venda_sngpc.comprador_doc_num AS doc_2", "IF(clientes.fis_jur = \"F\", clientes.rg, clientes.inscr) AS doc_2",
     "IF(clientes.fis_jur = \"F\", clientes.rg, clientes.inscr) AS doc_2", "ft.inscr AS doc_2", false},
    {"IF(venda_sngpc.comprador_doc_tipo = 2, 2, IF(venda_sngpc.comprador_doc_tipo = 62, 1, 2)) AS Tipo_1",
     "IF(clientes.fis_jur = \"F\", 2, 1) AS Tipo_1", "IF(clientes.fis_jur = \"F\", 2, 1) AS Tipo_1",
     "\"1\" AS Tipo_1", false},
    {"IF(venda_sngpc.comprador_doc_tipo = 2, 4, IF(venda_sngpc.comprador_doc_tipo = 62, 9, 4)) AS Tipo_2",
     "IF(clientes.fis_jur = \"F\", 4, 9) AS Tipo_2", "IF(clientes.fis_jur = \"F\", 4, 9) AS Tipo_2",
     "\"9\" AS Tipo_2", false},
    {"clientes.endereco AS endereco", nullptr, "clientes.endereco", "ft.ender AS endereco", false},
    {"clientes.numero1 AS num_cli", nullptr, "clientes.numero1 AS num_cli", "ft.numero AS num_cli", false},
    {"clientes.numero2 AS num_cli2", nullptr, "clientes.numero2 AS num_cli2", "null AS num_cli2", false},
    {"clientes.cep AS cep", nullptr, "clientes.cep", "ft.cep AS cep", false},
    {"clientes.cep2 AS cep2", nullptr, "clientes.cep2 AS cep2", "null AS cep2", false},
    {"clientes.bairro AS bairro", nullptr, "clientes.bairro", "ft.bairro AS bairro", false},
    {"clientes.cidade_id AS cidade_id", nullptr, "clientes.cidade_id", "ft.cidade_id AS cidade_id", false},
    {"clientes.uf AS uf", nullptr, "clientes.uf", "ft.uf AS uf", false},
    {"clientes.email AS email", nullptr, "clientes.email", "ft.email AS email", false},
    {"clientes.telefone1 AS telefone1", nullptr, "clientes.telefone1", "ft.telefone AS telefone1", false},
    {"clientes.fax AS fax", nullptr, "clientes.fax", "ft.fax AS fax", false},
    {"clientes.empresa_id", nullptr, "clientes.empresa_id", "null AS empresa_id", false},
    {"clientes.complemento AS complemento", nullptr, "clientes.complemento", "\"LOJA\" AS complemento", false},
    {"clientes.dtcadastro AS cad_cli", nullptr, "clientes.dtcadastro AS cad_cli", "ft.dtcadastro AS cad_cli", false},
    {"produto.descricao AS desc_prod", nullptr, "produto.descricao AS desc_prod", "p.descricao AS desc_prod", false},
    {"produto.barras", nullptr, "produto.barras", "p.barras", false},
    {"fabricantes.cgc", nullptr, "fabricantes.cgc", "fab.cgc", false},
    {"fabricantes.fabricantes_id", nullptr, "fabricantes.fabricantes_id", "fab.fabricantes_id", false},
    {"fabricantes.descricao AS nom_fabr", nullptr, "fabricantes.descricao AS nom_fabr", "fab.descricao AS nom_fabr",
     false},
    {"produto.preco_cmp_un", nullptr, "produto.preco_cmp_un", "p.preco_cmp_un", false},
    {"COALESCE(produto.clasfis, 0) AS clasfis", nullptr, "COALESCE(produto.clasfis, 0) AS clasfis",
     "COALESCE(p.clasfis, 0) AS clasfis", false},
    {"produto.dtcadastro AS cad_prod", nullptr, "produto.dtcadastro AS cad_prod", "p.dtcadastro AS cad_prod", false},
    {"IF(produto.apagado = \"S\", \"D\", \"A\") AS status", nullptr,
     "IF(produto.apagado = \"S\", \"D\", \"A\") AS status", "IF (p.apagado = \"S\", \"D\", \"A\") AS status", false},
    {"grupo.descricao AS desc_grupo", nullptr, "grupo.descricao AS desc_grupo", "g.descricao AS desc_grupo", false},
    {"venda.estoque", nullptr, "estoque_minimo.estoque", "em.estoque", false},
    {"filial.cgc AS cgc_filial", nullptr, "filial.cgc AS cgc_filial", "ft.cgc AS cgc_filial", false},
    {"empresa.cgc AS cgc_empresa", nullptr, "empresa.cgc AS cgc_empresa", "null AS cgc_empresa", false},
    {"filial_config_layout.cod_closeup", nullptr, "filial_config_layout.cod_closeup", "", true},
    {"filial_config_layout.cod_ims", nullptr, "filial_config_layout.cod_ims", "", true},
    {"filial_config_layout.loja_padrao_ims", nullptr, "filial_config_layout.loja_padrao_ims", "", true},
    {"filial.codigo_ims", nullptr, "filial.codigo_ims", "ft.codigo_ims", false},
    {"IF(movment.cancelado = \"S\" AND movment.quanti_uni < 0, \"S\", \"N\") AS devolucao", nullptr,
     "\"N\" AS devolucao", "IF (m.cancelado = \"S\" AND m.quanti_uni < 0, \"S\", \"N\") AS devolucao", false},
    {"IF((((produto.controla_validade in (\"A\", \"C\")) or (grupo.controlado = \"S\")) and (medico.medico_id IS NOT "
     "NULL)) or (coalesce(medico.medico_id, 0) > 0), \"S\", \"N\") AS com_receita",
     nullptr, "\"N\" AS com_receita",
     "IF (((p.controla_validade IN (\"A\", \"C\")) OR (g.controlado = \"S\")) AND (m.medico_id IS NOT NULL), \"S\", "
     "\"N\") AS com_receita",
     false},
};

enum class Part { Movement, Prescription, Transfer };

struct Inputs {
    bool listBuilder;
    std::string branchList;  // list builder
    int branchId = 0;        // single builder
    bool groupByBranch;
    bool imsRules;
    const ExportRequest* request;
};

// The server's own date literal: the first day at midnight, the last at the
// last second of the day.
std::string dayRange(const ExportRequest& r) {
    return "\"" + FormatDateText("yyyy-mm-dd", r.firstDay) + " 00:00:00\" AND \"" +
           FormatDateText("yyyy-mm-dd", r.lastDay) + " 23:59:59\"";
}

std::string selectList(const Inputs& in, Part part, const std::string& branchExpr) {
    std::string out;
    bool first = true;
    for (const Column& c : kColumns) {
        if (c.listOnly && !in.listBuilder) continue;
        const char* expr = nullptr;
        switch (part) {
        case Part::Movement: expr = (!in.listBuilder && c.movementSingle) ? c.movementSingle : c.movementList; break;
        case Part::Prescription: expr = c.prescription; break;
        case Part::Transfer: expr = c.transfer; break;
        }
        out += first ? " " : ", ";
        first = false;
        out += (std::string(expr) == kBranchPlaceholder) ? branchExpr : std::string(expr);
    }
    return out;
}

// A sale line qualifies only when its product has a stock row, not deleted,
// in one of the export's branches (any branch for branch 0). Joining all
// those rows repeated every sale line once per such branch, and the GROUP BY
// then folded the repeats back in a temporary table on disk: a month of a
// chain took minutes. With several branches the statement reads one stock
// row per product instead, that of the lowest branch id among them: the same
// lines qualify, and `estoque` is the value the server used to return, as it
// read the stock rows in the order of their (produto_id, filial_id) key. That
// row is picked once per product into a small table (its outer GROUP BY, one
// row per product either way, keeps the server from merging it back into
// the sale-line join). With one branch the row is unique already and is
// joined by its key: a day of one branch has far fewer lines than the
// 20 000 products such a table would hold.
std::string stockByProduct(const Inputs& in) {
    const bool several = in.listBuilder ? in.branchList.find(',') != std::string::npos : in.branchId == 0;
    if (!several)
        return " JOIN estoque_minimo AS estoque_produto ON (estoque_produto.produto_id = produto.produto_id AND"
               " estoque_produto.filial_id = " +
               (in.listBuilder ? in.branchList : std::to_string(in.branchId)) + " AND estoque_produto.apagado = \"N\")";
    const std::string branches = in.listBuilder ? " AND filial_id IN (" + in.branchList + ")" : std::string();
    return " JOIN (SELECT estoque_minimo.produto_id, MIN(estoque_minimo.estoque) AS estoque FROM (SELECT produto_id,"
           " MIN(filial_id) AS filial_id FROM estoque_minimo WHERE apagado = \"N\"" +
           branches +
           " GROUP BY produto_id) AS estoque_filial JOIN estoque_minimo ON (estoque_minimo.produto_id ="
           " estoque_filial.produto_id AND estoque_minimo.filial_id = estoque_filial.filial_id) GROUP BY"
           " estoque_minimo.produto_id) AS estoque_produto ON (estoque_produto.produto_id = produto.produto_id)";
}

// The sale lines that qualify, folded to one narrow row per group: the
// lowest movement id of the group and its product's stock. Folding the wide
// rows instead wrote a kilobyte per line to a temporary table on disk; these
// rows fit in memory. The sale lines are read first, by the period or the
// branch, never through the whole history of each product.
std::string saleLinesFolded(const Inputs& in) {
    const ExportRequest& r = *in.request;
    const bool rx = r.options.prescriptionOnly;
    const std::string list = in.branchList;
    const std::string id = std::to_string(in.branchId);
    std::string s = "SELECT STRAIGHT_JOIN MIN(movment.movment_id) AS movment_id, MIN(estoque_produto.estoque) AS estoque"
                    " FROM movment";
    if (rx)
        s += " JOIN venda_receita ON ((venda_receita.movment_id = movment.movment_id AND venda_receita.filial_id = "
             "movment.filial_id) AND venda_receita.apagado = \"N\")";
    s += " JOIN produto ON (produto.produto_id = movment.produto_id";
    if (!r.labFilter.empty()) s += " AND produto.fabricantes_id IN " + FilterText(r.labFilter);
    if (!r.groupFilter.empty()) s += " AND produto.grupo_id IN " + FilterText(r.groupFilter);
    s += ")";
    s += " JOIN grupo ON (grupo.grupo_id = produto.grupo_id)";
    s += " JOIN fabricantes ON (fabricantes.fabricantes_id = produto.fabricantes_id)";
    s += " JOIN filial ON (movment.filial_id = filial.filial_id)";
    s += stockByProduct(in);
    s += " WHERE movment.apagado = \"N\"";
    s += " AND movment.oper in (2, 3)";
    s += " AND movment.data_hora BETWEEN " + dayRange(r);
    s += " AND ((movment.entrega = \"N\") OR (movment.entrega = \"S\" AND movment.dtchegada_entrega IS NOT NULL))";
    if (in.listBuilder)
        s += " AND (movment.filial_id IN (" + list + ") OR movment.dafilial_id IN (" + list + "))";
    s += " AND produto.apagado = \"N\" AND produto.tipo NOT IN(\"S\", \"C\") AND grupo.apagado = \"N\""
         " AND fabricantes.apagado = \"N\" AND filial.apagado = \"N\"";
    if (!in.imsRules) s += " AND movment.cancelado = \"N\"";
    if (!in.listBuilder && in.branchId != 0)
        s += " AND (movment.filial_id = " + id + " OR movment.dafilial_id = " + id + ")";
    s += in.groupByBranch ? " GROUP BY movment.filial_id, movment.numlanc, movment.produto_id,"
                            " IF(movment.cancelado = \"S\" AND movment.quanti_uni < 0, \"S\", \"N\")"
                          : " GROUP BY movment.numlanc, movment.produto_id";
    return s;
}

// The join condition that takes, of the live rows of `table` recorded for
// the movement and branch in `owner`, only the one with the lowest id: no
// live row of the same movement has a lower one.
std::string lowestLiveRowOf(const std::string& table, const std::string& other, const std::string& owner) {
    auto sameMovement = [&](const std::string& t) {
        return t + ".movment_id = " + owner + ".movment_id AND " + t + ".filial_id = " + owner + ".filial_id AND " + t +
               ".apagado = \"N\"";
    };
    return sameMovement(table) + " AND NOT EXISTS (SELECT 1 FROM " + table + " AS " + other + " WHERE " +
           sameMovement(other) + " AND " + other + "." + table + "_id < " + table + "." + table + "_id)";
}

// One row per group of sale lines. Where a group offered several rows the
// server kept whichever it met first; the statement now keeps the lowest ids:
// the group's lowest movement, that line's lowest prescription, its lowest
// buyer record and the branch's lowest layout settings. The prescription and
// buyer are picked as "no lower id", which asks only of the lines that have
// one.
std::string movementPart(const Inputs& in) {
    const ExportRequest& r = *in.request;
    const bool rx = r.options.prescriptionOnly;
    const std::string branch = rx ? "venda_receita.filial_id" : "movment.filial_id";
    std::string s = "SELECT" + selectList(in, Part::Movement, branch);
    s += " FROM (" + saleLinesFolded(in) + ") AS venda STRAIGHT_JOIN movment ON (movment.movment_id = venda.movment_id)";
    s += rx ? " JOIN venda_receita" : " LEFT JOIN venda_receita";
    s += " ON (" + lowestLiveRowOf("venda_receita", "receita", "movment") + ")";
    s += " JOIN produto ON (produto.produto_id = movment.produto_id)";
    s += " JOIN grupo ON (grupo.grupo_id = produto.grupo_id)";
    s += " JOIN fabricantes ON (fabricantes.fabricantes_id = produto.fabricantes_id)";
    s += " JOIN filial ON (" + branch + " = filial.filial_id)";
    s += " LEFT JOIN medico ON (medico.medico_id = venda_receita.medico_id AND medico.apagado = \"N\"";
    if (in.imsRules) s += " AND medico.uf <> \"\" AND medico.crm <> \"\"";
    s += ")";
    if (in.listBuilder)
        s += " LEFT JOIN (SELECT filial_id, MIN(filial_config_layout_id) AS filial_config_layout_id FROM"
             " filial_config_layout WHERE apagado = \"N\" GROUP BY filial_id) AS layout_filial ON (layout_filial.filial_id = " +
             branch +
             ") LEFT JOIN filial_config_layout ON (filial_config_layout.filial_config_layout_id ="
             " layout_filial.filial_config_layout_id)";
    s += " LEFT JOIN medico_enderecos ON (medico_enderecos.enderecos_id = venda_receita.medico_endereco_id AND "
         "medico_enderecos.apagado = \"N\"";
    if (in.imsRules) s += " AND medico_enderecos.uf <> \"\"";
    s += ")";
    s += " LEFT JOIN clientes ON (clientes.clientes_id = movment.clientes_id AND clientes.apagado = \"N\"";
    if (in.imsRules) s += " AND clientes.uf <> \"\"";
    s += ")";
    s += " LEFT JOIN venda_sngpc ON (" + lowestLiveRowOf("venda_sngpc", "comprador", "venda_receita") + ")";
    s += " LEFT JOIN empresa ON (empresa.empresa_id = clientes.empresa_id AND empresa.apagado = \"N\"";
    if (in.imsRules) s += " AND empresa.estado <> \"\"";
    s += ")";
    return s;
}

std::string prescriptionPart(const Inputs& in) {
    const ExportRequest& r = *in.request;
    std::string stockBranch;
    if (in.listBuilder) stockBranch = in.branchList.size() > 1 ? "0" : in.branchList;
    else stockBranch = std::to_string(in.branchId);
    // No prescription record shares its branch and sale number with a sale
    // line (it is kept only when no movement has them), so the parts cannot
    // hold the same row and need no de-duplication between them.
    std::string s = " UNION ALL SELECT" + selectList(in, Part::Prescription, "");
    s += " FROM receitas_crm";
    s += " JOIN filial ON (filial.filial_id = receitas_crm.filial_id)";
    s += " JOIN produto ON (produto.produto_id = receitas_crm.produto_id)";
    s += " JOIN grupo ON (grupo.grupo_id = produto.grupo_id)";
    s += " JOIN estoque_minimo ON (estoque_minimo.produto_id = produto.produto_id AND estoque_minimo.filial_id = " +
         stockBranch + ")";
    s += " JOIN fabricantes ON (fabricantes.fabricantes_id = produto.fabricantes_id)";
    s += " LEFT JOIN movment ON (movment.numlanc = receitas_crm.numlanc AND movment.filial_id = receitas_crm.filial_id)";
    s += " LEFT JOIN clientes ON (clientes.clientes_id = receitas_crm.clientes_id AND clientes.apagado = \"N\"";
    if (in.imsRules) s += " AND clientes.uf <> \"\"";
    s += ")";
    s += " LEFT JOIN medico ON (medico.medico_id = receitas_crm.medico_id AND medico.apagado = \"N\"";
    if (in.imsRules) s += " AND medico.uf <> \"\" AND medico.crm <> \"\"";
    s += ")";
    if (in.listBuilder)
        s += " LEFT JOIN filial_config_layout ON (filial.filial_id = filial_config_layout.filial_id AND "
             "filial.apagado = \"N\")";
    s += " LEFT JOIN empresa ON (empresa.empresa_id = clientes.empresa_id AND empresa.apagado = \"N\"";
    if (in.imsRules) s += " AND empresa.estado <> \"\"";
    s += ")";
    s += " WHERE receitas_crm.apagado = \"N\"";
    s += " AND receitas_crm.data_hora BETWEEN " + dayRange(r);
    s += " AND movment.movment_id IS NULL";
    if (in.listBuilder) s += " AND receitas_crm.filial_id IN (" + in.branchList + ")";
    s += " AND filial.apagado = \"N\" AND produto.apagado = \"N\" AND produto.tipo NOT IN(\"S\", \"C\")"
         " AND grupo.apagado = \"N\" AND fabricantes.apagado = \"N\"";
    if (!in.listBuilder && in.branchId != 0) s += " AND receitas_crm.filial_id = " + std::to_string(in.branchId);
    s += " GROUP BY receitas_crm.numlanc, receitas_crm.produto_id";
    return s;
}

std::string transferPart(const Inputs& in) {
    const ExportRequest& r = *in.request;
    const std::string id = std::to_string(in.branchId);
    // A transfer document may be recorded twice for one movement, and nothing
    // keeps its row from equalling one of the other parts: this part keeps
    // the plain UNION, which removes those duplicates as it always did.
    std::string s = " UNION SELECT" + selectList(in, Part::Transfer, "");
    s += " FROM transferencia t";
    s += " JOIN movment m ON((m.movment_id = t.movment_id)AND(m.filial_id = " + id + "))";
    s += " JOIN produto p ON (p.Produto_id = m.produto_id)";
    s += " JOIN filial f ON (f.filial_id = m.filial_id)";
    s += " JOIN filial ft ON (ft.filial_id = m.parafilial_id)";
    s += " JOIN fabricantes fab ON (fab.fabricantes_id = p.fabricantes_id)";
    s += " JOIN grupo g ON (g.grupo_id = p.grupo_id)";
    s += " JOIN estoque_minimo em ON(em.produto_id = p.produto_id AND em.filial_id = " + id + ")";
    s += " WHERE m.data_hora BETWEEN " + dayRange(r);
    s += " AND (m.apagado = \"N\") AND (m.oper = 10) AND (p.apagado = \"N\") AND p.tipo NOT IN (\"S\", \"C\")"
         " AND g.apagado = \"N\" AND f.apagado = \"N\" AND ft.apagado = \"N\" AND ft.escritorio = \"N\""
         " AND t.apagado = \"N\" AND em.apagado = \"N\"";
    s += r.options.concludedOnly ? " AND(t.recebido = \"S\")" : " AND(t.recebido = \"N\")";
    s += " AND (t.recusado = \"N\")";
    if (in.branchId != 0) s += " AND (m.filial_id = " + id + ")";
    return s;
}

std::string build(const Inputs& in) {
    const RunOptions& o = in.request->options;
    std::string s = movementPart(in);
    if (!o.concludedOnly) s += prescriptionPart(in);
    if (!in.listBuilder && o.imsProfile == kProfileDistributor && o.layoutIndex == kLayoutIms && !o.prescriptionOnly)
        s += transferPart(in);
    return s;
}

void requireIdList(const std::string& list) {
    bool expectDigit = true;
    for (char c : list) {
        if (c >= '0' && c <= '9') expectDigit = false;
        else if (c == ',' && !expectDigit) expectDigit = true;
        else throw std::invalid_argument(utf8ToCp1252("lista de filiais inválida: ") + list);
    }
    if (expectDigit) throw std::invalid_argument(utf8ToCp1252("lista de filiais inválida: ") + list);
}

}  // namespace

std::string BuildSalesQueryForBranchList(const ExportRequest& request, const std::string& branchList,
                                         bool groupByBranch, bool imsRules) {
    requireIdList(branchList);
    Inputs in{true, branchList, 0, groupByBranch, imsRules, &request};
    return build(in);
}

std::string BuildSalesQueryForBranch(const ExportRequest& request, int branchId, bool groupByBranch, bool imsRules) {
    Inputs in{false, {}, branchId, groupByBranch, imsRules, &request};
    return build(in);
}

std::string SalesRowEstimate(const ExportRequest& request, const std::string& branchList, int branchId,
                             bool imsRules) {
    const bool list = !branchList.empty();
    if (list) requireIdList(branchList);
    const RunOptions& o = request.options;
    const std::string id = std::to_string(branchId);
    std::string sales = "SELECT COUNT(*) FROM movment";
    if (o.prescriptionOnly)
        sales += " JOIN venda_receita ON (venda_receita.movment_id = movment.movment_id AND venda_receita.filial_id = "
                 "movment.filial_id AND venda_receita.apagado = \"N\")";
    sales += " WHERE movment.data_hora BETWEEN " + dayRange(request) +
             " AND movment.apagado = \"N\" AND movment.oper in (2, 3)";
    if (!imsRules) sales += " AND movment.cancelado = \"N\"";
    if (list) sales += " AND (movment.filial_id IN (" + branchList + ") OR movment.dafilial_id IN (" + branchList + "))";
    else if (branchId != 0) sales += " AND (movment.filial_id = " + id + " OR movment.dafilial_id = " + id + ")";
    std::string sql = "SELECT (" + sales + ")";
    if (!o.concludedOnly) {
        std::string records = "SELECT COUNT(*) FROM receitas_crm WHERE receitas_crm.data_hora BETWEEN " +
                              dayRange(request) + " AND receitas_crm.apagado = \"N\"";
        if (list) records += " AND receitas_crm.filial_id IN (" + branchList + ")";
        else if (branchId != 0) records += " AND receitas_crm.filial_id = " + id;
        sql += " + (" + records + ")";
    }
    return sql;
}

// MariaDB (from 10.3.4) may read a grouped derived table again for every
// row that joins it ("lateral derived"); for the per-product stock table on
// a day's statement that took minutes instead of a second. Other servers
// skip the comment.
const char* const kSalesSessionSetup =
    "SET SESSION tmp_table_size = 67108864, max_heap_table_size = 67108864"
    " /*M!100304 , optimizer_switch = 'split_materialized=off' */";

std::string JoinBranchIds(const std::vector<int>& ids) {
    std::string out;
    for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + std::to_string(ids[i]);
    return out;
}

}  // namespace kel
