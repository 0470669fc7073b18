// model-extensions: prints the file name extensions of every model format
// the import library reads, one a line in lower case ("obj", "gltf", ...).
// The sweep over real models (scripts/sweep-testmodels.sh) takes from it
// which files are models.
#include <assimp/Importer.hpp>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>

int main() {
    Assimp::Importer importer;
    std::string list;  // "*.3ds;*.obj;..."
    importer.GetExtensionList(list);
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ';')) {
        if (item.rfind("*.", 0) == 0) item.erase(0, 2);
        for (char &c : item) c = (char)std::tolower((unsigned char)c);
        if (!item.empty()) std::printf("%s\n", item.c_str());
    }
    return 0;
}
