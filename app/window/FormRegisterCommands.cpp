// The register commands: each hands the window's state to the core.
#include "app/window/TForm1.h"
#include "register/ConnectCommands.h"
#include "register/plu/PluCommands.h"

void TForm1::подключитьClick() {
    runCommand([this] {
        korslenta::CommandContext ctx = context();
        korslenta::подключитьClick(ctx);
    });
}

void TForm1::считатьClick() {
    runCommand([this] {
        korslenta::CommandContext ctx = context();
        const auto step = rememberTable();
        korslenta::считатьClick(ctx);
    });
}

void TForm1::ЗаписатьClick() {
    runCommand([this] {
        korslenta::CommandContext ctx = context();
        korslenta::ЗаписатьClick(ctx);
    });
}

void TForm1::Button3Click() {
    runCommand([this] {
        korslenta::CommandContext ctx = context();
        korslenta::Button3Click(ctx);
    });
}

void TForm1::N15Click() {
    runCommand([this] {
        korslenta::CommandContext ctx = context();
        korslenta::N15Click(ctx);
    });
}

void TForm1::N16Click() {
    runCommand([this] {
        korslenta::CommandContext ctx = context();
        korslenta::N16Click(ctx);
    });
}
