// Takes a picture of every window over a demo database, for looking at the
// layouts without a session: scripts/screenshots starts the database and
// runs this under a virtual X server.
//
//   kel-screenshots --db-host H --db-port P --db-password PW --db-name DB --out DIR

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <fstream>
#include <map>

#include "base/cipher.h"
#include "data/data_module.h"
#include "base/maker.h"
#include "admin_password_dialog.h"
#include "automatic_mode.h"
#include "branch_selection_dialog.h"
#include "closeup_registration_window.h"
#include "config_dialog.h"
#include "error_log_window.h"
#include "filter_selection_dialog.h"
#include "gui_interaction.h"
#include "ims_registration_window.h"
#include "main_window.h"
#include "modal_robot.h"
#include "qt_text.h"
#include "query_table_model.h"
#include "selection_grid.h"
#include "settings/settings_files.h"

using namespace kel;
using namespace kel::gui;
using namespace kel::literals;

namespace {

// Set once in main from --out; every picture snap takes is written into it.
QString outFolder;

// Five fixed rounds of event processing let pending show, layout and paint events run before a
// grab. Nothing waits on a condition.
void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Shows, raises and activates the window, settles, then saves its grab as name.png in outFolder.
// It prints the path and size, or an error to stderr when the save fails, and the run goes on
// either way.
void snap(QWidget* window, const QString& name) {
    window->show();
    window->raise();
    window->activateWindow();
    settle();
    QString path = QDir(outFolder).filePath(name + ".png");
    if (!window->grab().save(path)) std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else std::printf("%s (%dx%d)\n", qPrintable(path), window->width(), window->height());
}

// Opened binary and truncated, so the CRLF line ends of the settings text are written byte for
// byte over any earlier file.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Clears every row to N first, so only the given rows show as marked with S.
void markRows(SelectionGrid* grid, std::initializer_list<int> rows) {
    grid->listModel()->setAllMarks("N");
    for (int row : rows) grid->listModel()->setMark(row, "S");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::map<QString, QString> args;
    QStringList list = QApplication::arguments();
    // Arguments are read in pairs from index 1, so --out DIR becomes args["--out"] = DIR. A
    // trailing unpaired argument is ignored, and a key never given reads as an empty string
    // through operator[].
    for (int i = 1; i + 1 < list.size(); i += 2) args[list[i]] = list[i + 1];
    outFolder = args["--out"];
    // Only --out and --db-name are required; an empty host, port or password is written into the
    // settings as it is.
    if (outFolder.isEmpty() || args["--db-name"].isEmpty()) {
        std::fprintf(stderr, "usage: kel-screenshots --db-host H --db-port P --db-password PW --db-name DB --out DIR\n");
        return 2;
    }
    QDir().mkpath(outFolder);
    // The settings files go into a temporary folder that is removed when config leaves scope at
    // the end of main.
    QTemporaryDir config;
    const std::string folder = config.path().toStdString() + "/";
    // The password is stored in senha as CipherText returns it for "E" with the built-in key, and
    // the branch codes are set to 1.
    writeFile(folder + kSystemIni,
              "[ip]\r\ndatabase=" + args["--db-name"].toStdString() + "\r\nlocal=" + args["--db-host"].toStdString() +
                  ":" + args["--db-port"].toStdString() + "\r\nsenha=" +
                  CipherText("E", args["--db-password"].toStdString(), builtin::kCipherKey) +
                  "\r\n[FilialMatriz]\r\nCodFisica=1\r\nCodLogica=1\r\n");
    // Fixed values for the second settings file, so the configuration dialog opens with its fields
    // filled.
    writeFile(folder + kConfigImportIni,
              "[exportacao]\r\ndestino=/home/farmacia/exportacao/\r\nIniciaAuto=0\r\nfilial_id=3\r\n"
              "[close]\r\nsigla=SP\r\ncodigo=1234\r\nftp_febrafar=ftp.febrafar.com.br\r\nftp_usuario=farmacia\r\n"
              "[tivit]\r\ncidade=3550\r\n");

    // Created before the data module connects and before any window opens, so message boxes raised
    // by either are answered by the robot.
    test::ModalRobot robot;
    GuiInteraction interaction;
    DataModule dm(folder, interaction);
    // Without a connection there is nothing to picture, so the run ends with status 1.
    if (!dm.create()) return 1;

    {
        TFMain window(dm, interaction, {});
        auto* layout = window.findChild<QComboBox*>("cmbLayout");
        // Each of the five layouts is chosen in the combo box, and the window's cmbLayoutChange
        // slot is invoked by name. The picture is named after LayoutName of that index in lower
        // case.
        for (int i = 0; i < 5; ++i) {
            layout->setCurrentIndex(i);
            QMetaObject::invokeMethod(&window, "cmbLayoutChange");
            snap(&window, "main-" + toQt(LayoutName(i)).toLower());
        }
        // Back on layout 2, the main and day progress and the phase text get sample values and are
        // flushed, so the picture shows a run under way. The day progress is hidden again
        // afterwards.
        layout->setCurrentIndex(2);
        QMetaObject::invokeMethod(&window, "cmbLayoutChange");
        interaction.resetMainProgress(100);
        interaction.stepMainProgress(40);
        interaction.showDayProgress(10, "Processando dia: 04/03/2024");
        interaction.stepDayProgress(4, "Processando dia: 07/03/2024", "Filial:  3 - Loja Centro");
        interaction.setPhaseText("Gerando Arquivos de Vendas...");
        interaction.flush();
        snap(&window, "main-ims-progress");
        interaction.hideDayProgress();

        // The configuration dialog is pictured three times: unchanged, then after ticking a box
        // and typing an FTP password, then after Cancel and a switch to layout 3.
        TFConfiguracoes dialog({folder, dm.cipherKey(), {}, false}, &window);
        snap(&dialog, "config-unchanged");
        dialog.findChild<QCheckBox*>("chkEnviarFEBRAFAR")->click();
        dialog.findChild<QLineEdit*>("EditSenhaFTP")->setText("segredo");
        snap(&dialog, "config-changed");
        dialog.findChild<QAbstractButton*>("btnCancelar")->click();  // reverts
        dialog.findChild<QComboBox*>("cmbLayout")->setCurrentIndex(3);
        QMetaObject::invokeMethod(&dialog, "cmbLayoutChange");
        snap(&dialog, "config-tivit");
        dialog.hide();
    }

    {
        // The admin password dialog is built for today's date with four digits typed. The tray
        // menu is then popped at a fixed point so it can be grabbed as a window of its own.
        TFSenhaAdm password(interaction, dm.systemSettings().adminPasswordPrefix, DateTime::today());
        password.findChild<QLineEdit*>("EditSenha")->setText("1234");
        snap(&password, "senha-administrador");
        password.hide();

        // The notification-area icon's menu, as it pops up.
        AutomaticMode mode(dm, interaction);
        mode.PopupMenu->popup(QPoint(40, 40));
        snap(mode.PopupMenu, "menu-bandeja");
        mode.PopupMenu->hide();
    }

    // Six sample lines of the forms the error log lists, with the settings folder.
    TFLog log({"NumLanc......: 104233",
               "Produto ID...: 0000000000017 - Produto sem descrição"_w,
               "Medico ID....: 0000000000004Nome do Medico Não Cadastrado; - UF do medico não cadatrada"_w,
               "NumLanc......: 104251", "Produto ID...: 0000000000023",
               "Produto ID...: 0000000000023 - Produto sem fabricante;"},
              folder);
    snap(&log, "log");

    // Each list query is moved to its first row before its dialog is built. Marks and the current
    // row are set only once the dialog exists.
    dm.oGrupo.first();
    TfrmGrupos groups(dm.oGrupo);
    markRows(groups.grid(), {0, 2, 3});
    groups.grid()->setFocus();
    groups.grid()->goToRow(2);
    snap(&groups, "grupos");

    dm.oLaboratorio.first();
    TfrmLaboratorios labs(dm.oLaboratorio);
    markRows(labs.grid(), {1});
    snap(&labs, "laboratorios");

    TFSelecaoFilial branches(dm.oFilial);
    markRows(branches.grid(), {0, 1});
    branches.grid()->goToRow(1);
    snap(&branches, "selecao-filial");
    branches.hide();

    // Opening the IMS window marks the branches with an invalid CNPJ "P".
    TFCadastroIMS ims(dm);
    // Row 1, column 2 is made current so the picture shows a selected cell.
    ims.grid()->setCurrentIndex(ims.model()->index(1, 2));
    snap(&ims, "cadastro-ims");
    ims.hide();

    TFCadastroCloseUp closeUp(dm);
    closeUp.grid()->setCurrentIndex(closeUp.model()->index(0, 0));
    snap(&closeUp, "cadastro-closeup");
    // Reaching the end returns 0 even if some pictures could not be saved.
    return 0;
}
