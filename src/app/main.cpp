// kemto-bank: the command-line host of the library.
#include <cstring>
#include <iostream>
#include <string>

#include "app/commands.h"

namespace {

void PrintHelp() {
  std::cout <<
      "kemto-bank " KB_VERSION " - the Kemto ERP's banking library on Linux\n"
      "\n"
      "Usage:\n"
      "  kemto-bank demo [DIR]                 build a demo database in DIR/erp (default\n"
      "                                        ./kemto-demo) and run every operation on it\n"
      "  kemto-bank db init DIR [--demo]       create a database folder (with demo data)\n"
      "  kemto-bank sql DIR \"SELECT ...\"       print a query's rows as CSV\n"
      "  kemto-bank run EXPORT DIR [options]   run one exported operation on DIR\n"
      "  kemto-bank pix csr [--saida FILE]     the certificate request of the Itau PIX API\n"
      "  kemto-bank pix certificado solicitar|renovar --saida CERT [--token-arquivo FILE]\n"
      "                                        request or renew the PIX client certificate\n"
      "                                        (pix commands: --log FILE --nivel N for a log)\n"
      "  kemto-bank boleto calc FILE [--imagem DIR]\n"
      "                                        compute the boletos of a title file (bar images\n"
      "                                        as PNG in DIR)\n"
      "  kemto-bank boleto bancos              list the 32 bank plug-ins\n"
      "  kemto-bank cobranca remessa FILE --arquivo OUT [--layout cnab400|cnab240]\n"
      "                 [--numero N] [--data D] [--teste]\n"
      "                                        write the collection remittance of a title\n"
      "                                        file (banks 341, 653, 104) and print its report\n"
      "  kemto-bank cobranca retorno RET [--csv OUT]\n"
      "                                        read a collection return and print its report\n"
      "  kemto-bank --help | --version\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    PrintHelp();
    return argc < 2 ? 2 : 0;
  }
  std::string command = argv[1];
  if (command == "--version") {
    std::cout << "kemto-bank " KB_VERSION "\n";
    return 0;
  }
  kb::app::Args args(argv + 2, argv + argc);
  try {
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
