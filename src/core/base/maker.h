#pragma once
// Fixed values of the system's maker (KEL Sistemas), and the secrets that
// ship with the program. The secrets have built-in values but an installation
// can replace them in section [kel] of sistema_kel.ini (see InstallationKeys).

#include <string>

namespace kel {

struct TConstantesKelClass {
    static const std::string& CompanyName();   // "KEL Sistemas"
    static const std::string& ErpName();       // "SistemaKEL"
    static const std::string& CompanyCnpj();   // 99.999.999/9999-99 form
    static const std::string& CompanyEmail();
    static const std::string& SmtpHost();
    static const std::string& CompanyPhone();  // "(31) 3274-5566"
    // Postal address lines of the notice signature, each ending in "<BR>".
    static const std::string& CompanyAddressHtml();
};

// Built-in secrets; the defaults of the [kel] settings.
namespace builtin {
inline constexpr const char* kCipherKey = "KEL";
inline constexpr const char* kSmtpPassword = "Kel#Smtp@2009x";
// "masterkel" enciphered under kCipherKey: the database password used when
// sistema_kel.ini names none.
inline constexpr const char* kDatabasePasswordEnciphered = "3BE3003FF81BC1668EB6";
inline constexpr const char* kAdminPasswordPrefix = "614614";
}  // namespace builtin

}  // namespace kel
