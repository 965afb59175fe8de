#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "config/config_store.h"
#include "config/dbc_export.h"

#include <QSaveFile>
#include <ostream>

namespace vm::cli {

namespace {

const CommandText kText = {"dbc", "Write the CAN export messages of a .cfg file as a CAN database",
                           "voltmast-cli dbc truck12.cfg -o truck12.dbc"};

struct DbcArgs {
    std::string file, output;
};

void Declare(CLI::App& sub, DbcArgs& a) {
    sub.add_option("FILE", a.file, "Configuration file")->required();
    sub.add_option("-o,--output", a.output, "CAN database (.dbc) to write")->required();
}

int RunDbc(CommandIo& io, const DbcArgs& args) {
    std::ostream &out = io.out, &err = io.err;
    ConfigStore store;
    if (!LoadChecked(args.file, store, err)) return 2;
    if (RefuseDirectory(args.output, err)) return 2;
    const DbcResult result = ExportDbc(store);
    if (!result.ok) {
        err << result.error.toStdString() << std::endl;
        return 2;
    }
    QSaveFile file(QString::fromStdString(args.output));
    if (!file.open(QIODevice::WriteOnly) || file.write(result.text.toUtf8()) < 0 || !file.commit()) {
        err << args.output << ": " << file.errorString().toStdString() << std::endl;
        return 1;
    }
    out << "wrote " << args.output << std::endl;
    return 0;
}

} // namespace

Command DbcCommand() { return MakeCommand<DbcArgs>(kText, Reach::Files, Declare, RunDbc); }

} // namespace vm::cli
