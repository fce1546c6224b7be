# Writes a C++ file that holds a text file's bytes as one character array, for the build to
# compile a file in (the command line's message catalogue). Run as
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -P EmbedText.cmake
file(READ "${INPUT}" content)
string(FIND "${content}" ")zrembed\"" clash)
if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${INPUT} holds the end marker of the embedded text")
endif()
file(WRITE "${OUTPUT}.new" "// Made by the build from ${INPUT}; do not edit.\nextern const char ${SYMBOL}[];\nconst char ${SYMBOL}[] = R\"zrembed(${content})zrembed\";\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
