/*
 * Converts the recorded Windows-1252 texts of messages and questions to UTF-8 in recording order,
 * leaving the stored records as the core produced them.
 */
#include "scripted_interaction.h"

#include "base/encoding.h"

namespace kel::test {

std::vector<std::string> ScriptedInteraction::messageTexts() const {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(cp1252ToUtf8(m.text));
    return out;
}

std::vector<std::string> ScriptedInteraction::questionTexts() const {
    std::vector<std::string> out;
    for (const auto& m : questions) out.push_back(cp1252ToUtf8(m.text));
    return out;
}

}  // namespace kel::test
