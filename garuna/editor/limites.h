#pragma once

namespace nucleo {
struct Elemento;
}

namespace editor {

// What the file reader refuses the editor must not produce: every count and length within the
// file's limit (media included) and only finite numbers.
bool elementoCabeEnArchivo(const nucleo::Elemento& e);
bool valoresFinitos(const nucleo::Elemento& e);
// Both of the above and a box of no negative size: what an insertion accepts.
bool elementoAdmisible(const nucleo::Elemento& e);

}  // namespace editor
