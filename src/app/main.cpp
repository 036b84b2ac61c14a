// kemto-bank: the command-line host of the library.
#include <cstring>
#include <iostream>
#include <string>

#include "app/commands.h"
#include "platform/files.h"
#include "platform/settings.h"

namespace {

void PrintHelp(std::ostream& out) {
  out <<
      "kemto-bank " KB_VERSION " - the Kemto ERP's banking library on Linux\n"
      "\n"
      "Usage:\n"
      "  kemto-bank demo [DIR]                 build a demo database in DIR/erp (default\n"
      "                                        ./kemto-demo) and run every operation on it\n"
      "  kemto-bank db init DIR [--demo]       create a database folder (with demo data);\n"
      "                                        a folder holding database files is refused\n"
      "  kemto-bank db reset DIR [--demo]      delete the folder's database files (it says\n"
      "                                        which) and create them again; a folder\n"
      "                                        holding none is refused\n"
      "  kemto-bank sql DIR \"SELECT ...\"       print a query's rows as CSV (the database\n"
      "                                        is opened read-only)\n"
      "  kemto-bank run EXPORT DIR [options]   run one exported operation on DIR\n"
      "      generators: --pagamento N [--arquivo PATH] [--reenviar] (--arquivo only answers\n"
      "                  the question asked when the file the account's parameters name\n"
      "                  exists, and its name is upper-cased; a payment already sent goes\n"
      "                  again only with --reenviar)\n"
      "      return readers: --arquivo FILE [--csv OUT]\n"
      "      boletos: --titulos K,K --primeiro-boleto N\n"
      "      duplicatas: --notas K,K (Marquesina) | --titulos K,K (Durvalese)\n"
      "      forms (ex_instrucao, ex_impressao_cheque_pradone): [--modal] [--script FILE]\n"
      "      every export: [--yes | --no]   (kemto-bank run --help lists the exports)\n"
      "      exit codes: 0 done (a generator: its payment recorded as sent), 1 failed or\n"
      "                  cancelled (also a payment not recorded as sent, a print dialog\n"
      "                  cancelled), 2 usage, 3 not yet available,\n"
      "                  4 done, some lines left out (a return file)\n"
      "  kemto-bank pix csr [--saida FILE]     the certificate request of the Itau PIX API\n"
      "  kemto-bank pix certificado solicitar|renovar --saida CERT [--token-arquivo FILE]\n"
      "                                        request or renew the PIX client certificate\n"
      "  kemto-bank pix METHOD FILE            a PIX method on each title of a title file;\n"
      "                                        METHOD: GerarCobrancaPix, GerarCobrancaImediataPix,\n"
      "                                        GerarLocationPix, ConsultarLocation,\n"
      "                                        ConsultarCobrancaImediataTXId\n"
      "                                        (pix commands: --log FILE --nivel N, N 0 to 4)\n"
      "  kemto-bank boleto calc FILE [--imagem DIR]\n"
      "                                        compute the boletos of a title file (bar images\n"
      "                                        as PNG in DIR)\n"
      "  kemto-bank boleto bancos              list the 32 bank plug-ins\n"
      "  kemto-bank boleto pdf FILE [--operacao V|I] [--origem A]\n"
      "                                        each title's boleto as a PDF file\n"
      "  kemto-bank boleto visualizar FILE     preview each title's boleto\n"
      "  kemto-bank boleto imprimir FILE       print each title's boleto\n"
      "  kemto-bank boleto imagem FILE --saida OUT.png [--ficha]\n"
      "                                        the page (or its compensation section) as PNG\n"
      "  kemto-bank cobranca remessa FILE --arquivo OUT [--layout cnab400|cnab240]\n"
      "                 [--numero N] [--data dd/mm/yyyy[ hh:nn:ss]] [--teste]\n"
      "                                        write the collection remittance of a title\n"
      "                                        file (banks 341, 653, 104), its report beside\n"
      "                                        it (OUT's name with .txt); prints a summary\n"
      "  kemto-bank cobranca retorno RET [--csv OUT]\n"
      "                                        read a collection return: its report printed once\n"
      "                                        the return is read whole, or with --csv beside\n"
      "                                        OUT (OUT's name with .txt); prints a summary\n"
      "  kemto-bank COMMAND --help             the command's usage\n"
      "  kemto-bank --help | --version\n"
      "\n"
      "Every error and warning goes to standard error, everything else to standard output.\n"
      "A usage error (no command, an unknown word or option, an option given twice, a value\n"
      "a command does not take) says what was wrong and exits 2.\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Every file the command reads is one of its inputs: no output of the command replaces it.
  const kb::CommandInputs inputs;
  // Asked for, the usage is the command's output; for a command line without a command, it is
  // what was wrong.
  if (argc < 2) {
    PrintHelp(std::cerr);
    return 2;
  }
  if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    PrintHelp(std::cout);
    return 0;
  }
  std::string command = argv[1];
  if (command == "--version") {
    std::cout << "kemto-bank " KB_VERSION "\n";
    return 0;
  }
  kb::app::Args args(argv + 2, argv + argc);
  try {
    // A settings file that cannot be read is said at once, whatever the command.
    kb::Settings::Instance();
    if (command == "demo") return kb::app::CmdDemo(args);
    if (command == "db") return kb::app::CmdDb(args);
    if (command == "sql") return kb::app::CmdSql(args);
    if (command == "run") return kb::app::CmdRun(args);
    if (command == "pix") return kb::app::CmdPix(args);
    if (command == "boleto") return kb::app::CmdBoleto(args);
    if (command == "cobranca") return kb::app::CmdCobranca(args);
  } catch (const std::exception& e) {
    std::cerr << "kemto-bank: " << e.what() << "\n";
    return 1;
  }
  std::cerr << "kemto-bank: unknown command '" << command << "' (see kemto-bank --help)\n";
  return 2;
}
