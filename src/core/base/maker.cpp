/*
 * Holds the fixed maker strings behind the accessors of TConstantesKelClass. Each one is a
 * function-local static, built on the first call and returned by reference, so the reference stays
 * valid for the rest of the program's life.
 */
#include "base/maker.h"

#include "base/encoding.h"

namespace kel {

using namespace literals;

const std::string& TConstantesKelClass::CompanyName() { static const std::string v = "KEL Sistemas"; return v; }
const std::string& TConstantesKelClass::ErpName() { static const std::string v = "SistemaKEL"; return v; }
const std::string& TConstantesKelClass::CompanyCnpj() { static const std::string v = "07.483.214/0001-05"; return v; }
const std::string& TConstantesKelClass::CompanyEmail() { static const std::string v = "suporte@kelsistemas.com.br"; return v; }
const std::string& TConstantesKelClass::SmtpHost() { static const std::string v = "smtp.kelsistemas.com.br"; return v; }
const std::string& TConstantesKelClass::CompanyPhone() { static const std::string v = "(31) 3274-5566"; return v; }
const std::string& TConstantesKelClass::CompanyAddressHtml() {
    // Converted with _w like other program text, so any accented characters become Windows-1252
    // bytes. Each line ends with an HTML <BR>.
    static const std::string v = "Rua dos Guajajaras, 1470 - sala 801<BR>Belo Horizonte/MG - CEP 30180-101<BR>"_w;
    return v;
}

}  // namespace kel
