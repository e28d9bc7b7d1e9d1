# Writes the page into a header, as a string the screen server serves: -DIN=page.html -DOUT=header.
file(READ ${IN} page)
file(WRITE ${OUT} "// Made by the build from tools/screenserver/page.html: edit that file.\n#pragma once\n#include <string_view>\n\ninline constexpr std::string_view kPageHtml = R\"PAGE(${page})PAGE\";\n")
