// What the bash completion offers: "bellmor --complete WORD..." gets the words after "bellmor"
// up to the one being completed (the last, maybe empty) and prints the candidates for it, one a
// line, from the same tables as the tool's texts (subcommands and options from commands(), the
// setting's fields and their list entries from the settings core). A line "@files" asks the
// shell for file names.
#pragma once

#include <string>
#include <vector>

namespace bellmor::tool {

int printCompletions(const std::vector<std::string>& words);

}  // namespace bellmor::tool
