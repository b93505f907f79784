# cmake -DIN=<file> -DOUT=<file> -DNAME=<identifier> -P EmbedText.cmake
# Writes OUT as a C++ fragment defining the constant NAME, a raw string
# literal holding IN's exact text.
file(READ "${IN}" text)
file(WRITE "${OUT}" "// Generated from ${IN}; do not edit.\ninline constexpr const char ${NAME}[] = R\"rvtext(${text})rvtext\";\n")
