# Unity (jumbo) builds: the sources of a target are compiled in batches, each batch one
# translation unit that includes several .cpp files, so the Qt and standard-library
# templates they share are parsed and instantiated once per batch instead of once per file.
#
#   lenzora_unity_build(<target>)      called for lenzora_core and every test target
#
# How the batches are made (the same on every machine, for whatever files the globs find):
#   - only files of the same part of the tree (Source/Gui, Source/Models, Source/Platform,
#     Tests/Gui, ...) share a batch, at most LENZORA_UNITY_BATCH_SIZE of them;
#   - two files whose file-scope names collide never share a batch. The names are read from
#     the source: everything declared at column 0 (anonymous namespaces are not indented in
#     this code base), i.e. functions, variables, constants, classes, structs, enums, aliases
#     and macros. So the usual `constexpr auto SqlDelete = ...` in every visitor file, or a
#     helper `mapRow()` in many files, simply puts those files into different batches;
#   - a file with a file-scope `using namespace` (other than a literals namespace) comes last
#     in its batch, because the directive would leak into the files after it: it closes a
#     batch of its part of the tree with room and no colliding name, after the other files;
#   - headers that declare the same name differently (LENZORA_UNITY_RIVAL_HEADERS) are never
#     included into one batch.
#
# Excluding a file by hand (when it still cannot share a batch, for example because of a name
# declared indented or by a macro): add its path, relative to the project folder, to
# LENZORA_UNITY_EXCLUDE below, or mark it in its CMakeLists.txt with
#     set_source_files_properties(Foo.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# Such a file is compiled exactly as without unity build.
#
# `-DLENZORA_UNITY_BUILD=OFF` compiles every file on its own (the same code, only slower).

option(LENZORA_UNITY_BUILD "Compile the sources in batches (faster clean builds)" ON)
set(LENZORA_UNITY_BATCH_SIZE 24 CACHE STRING "Most .cpp files in one unity batch")

# Files that never join a batch (paths relative to the project folder).
set(LENZORA_UNITY_EXCLUDE
    Source/main.cpp
    Source/Setup/main_setup.cpp
)

# Pairs "a.h|b.h" of headers that declare the same name in different ways: a file that
# includes the one never shares a batch with a file that includes the other.
# Only direct includes are seen, so renaming one of the two names is the safer cure.
set(LENZORA_UNITY_RIVAL_HEADERS)

# Names that every file may declare without clashing (forward declarations and the like).
set(_LENZORA_UNITY_HARMLESS_NAMES main operator)

# Reads the file-scope names of one source into <out> and the names it must not meet besides
# them into <out>_AVOID; sets <out>_ALONE when the file must compile on its own.
function(_lenzora_unity_names file out)
    file(READ "${file}" text)
    set(raw "${text}")
    # Comments and the contents of string and character literals hold no declarations (the
    # column names of SQL text, for example, look like `NAME = :NAME`); the leftmost of them
    # wins, so that a // inside a string or a quote inside a comment is read as it should be.
    # Digit separators (0b1101'1001) first, twice for runs of them.
    string(REGEX REPLACE "([0-9A-Fa-f])'([0-9A-Fa-f])" "\\1\\2" text "${text}")
    string(REGEX REPLACE "([0-9A-Fa-f])'([0-9A-Fa-f])" "\\1\\2" text "${text}")
    string(REGEX REPLACE [=[R"\(([^)]|\)[^"])*\)"|"([^"\
]|\\.)*"|'([^'\
]|\\.)*'|//[^
]*|/\*([^*]|\*+[^*/])*\*+/]=] " " text "${text}")
    # Semicolons and brackets would split or glue CMake list items; they only matter as
    # delimiters here.
    string(REPLACE ";" "@" text "${text}")
    string(REPLACE "[" "(" text "${text}")
    string(REPLACE "]" ")" text "${text}")
    string(REPLACE "\\" "/" text "${text}")
    # Every line starts with two newlines, so that a match may end at the end of a line and
    # the next line still starts with one.
    string(REPLACE "\n" "\n\n" text "\n${text}")
    set(names "")
    set(avoid "")
    set(alone FALSE)

    foreach(pair IN LISTS LENZORA_UNITY_RIVAL_HEADERS)
        string(REPLACE "|" ";" pair "${pair}")
        list(GET pair 0 a)
        list(GET pair 1 b)
        string(REPLACE "." "\\." a_re "${a}")
        string(REPLACE "." "\\." b_re "${b}")
        if(raw MATCHES "(^|\n)# *include [\"<]${a_re}[\">]")
            list(APPEND names "<${a}>")
            list(APPEND avoid "<${b}>")
        endif()
        if(raw MATCHES "(^|\n)# *include [\"<]${b_re}[\">]")
            list(APPEND names "<${b}>")
            list(APPEND avoid "<${a}>")
        endif()
    endforeach()

    string(REGEX MATCHALL "\n(class|struct|union|enum class|enum struct|enum) +[A-Za-z_][A-Za-z0-9_]*[^\n]?"
           types "${text}")
    foreach(m IN LISTS types)
        if(m MATCHES "@$")
            continue()   # a forward declaration
        endif()
        string(REGEX REPLACE "^\n[a-z ]* ([A-Za-z_][A-Za-z0-9_]*).*$" "\\1" n "${m}")
        list(APPEND names "${n}")
    endforeach()

    string(REGEX MATCHALL "\nusing +(namespace +)?[A-Za-z_][A-Za-z0-9_:]*" usings "${text}")
    foreach(m IN LISTS usings)
        if(m MATCHES "^\nusing +namespace +([A-Za-z0-9_:]+)$")
            if(NOT CMAKE_MATCH_1 MATCHES "[Ll]iterals$")
                set(alone TRUE)
            endif()
        else()
            string(REGEX REPLACE "^.*[ :]([A-Za-z_][A-Za-z0-9_]*)$" "\\1" n "${m}")
            list(APPEND names "${n}")
        endif()
    endforeach()

    string(REGEX MATCHALL "\n# *define +[A-Za-z_][A-Za-z0-9_]*" defines "${text}")
    foreach(m IN LISTS defines)
        string(REGEX REPLACE "^.* ([A-Za-z_][A-Za-z0-9_]*)$" "\\1" n "${m}")
        list(APPEND names "${n}")
    endforeach()

    # A template's parameter list or an attribute (`[[noreturn]]`, its brackets made
    # parentheses above) on the line of a declaration hides the declaration.
    string(REGEX REPLACE "\ntemplate *<([^<>\n]|<[^<>\n]*>)*> *" "\n" text "${text}")
    string(REGEX REPLACE "\n\\(\\([^()\n]*\\)\\) *" "\n" text "${text}")

    # Functions, variables and constants: the last unqualified name before the first
    # '(', '=', '[', '{' or ';' (or the end) of a line that starts at column 0 with a type.
    string(REGEX MATCHALL "\n[A-Za-z_][^\n(=@{]*[ *&][A-Za-z_][A-Za-z0-9_]* *[(=@{\n]" decls "${text}")
    foreach(m IN LISTS decls)
        if(m MATCHES "^\n(class|struct|union|enum|namespace|using|template|typedef|return|friend|public|private|protected|case|else|goto) ")
            continue()
        endif()
        string(REGEX REPLACE "^.*[ *&]([A-Za-z_][A-Za-z0-9_]*) *[(=@{\n]$" "\\1" n "${m}")
        if(n MATCHES "^(class|struct|union|enum|const|constexpr|static|inline|volatile)$")
            continue()   # an unnamed type: `const struct {...} table[] = ...`
        endif()
        list(APPEND names "${n}")
    endforeach()

    # Further declarators of one declaration: `constexpr int A = 1, B = 2;`
    string(REGEX MATCHALL "\n[A-Za-z_][^\n(]*=[^\n]*" inits "${text}")
    foreach(m IN LISTS inits)
        string(REGEX MATCHALL ", *[A-Za-z_][A-Za-z0-9_]* *=" more "${m}")
        foreach(d IN LISTS more)
            string(REGEX REPLACE "^, *([A-Za-z_][A-Za-z0-9_]*) *=$" "\\1" n "${d}")
            list(APPEND names "${n}")
        endforeach()
    endforeach()

    list(REMOVE_DUPLICATES names)
    list(REMOVE_ITEM names ${_LENZORA_UNITY_HARMLESS_NAMES})
    set(${out} "${names}" PARENT_SCOPE)
    set(${out}_AVOID "${avoid}" PARENT_SCOPE)
    set(${out}_ALONE ${alone} PARENT_SCOPE)
endfunction()

# The part of the tree whose files share batches (Source/Gui, Source/Models, Tests/Gui, ...).
function(_lenzora_unity_part path out)
    file(RELATIVE_PATH dir "${PROJECT_SOURCE_DIR}" "${path}")
    if(dir MATCHES "^([^/]+/[^/]+)/")
        set(dir "${CMAKE_MATCH_1}")
    else()
        get_filename_component(dir "${dir}" DIRECTORY)
    endif()
    set(${out} "${dir}" PARENT_SCOPE)
endfunction()

# Whether batch b of lenzora_unity_build can take the file of part `dir` that declares
# `names` (avoiding `names_AVOID`): same part, room left, no name in common.
function(_lenzora_unity_takes b out)
    set(${out} FALSE PARENT_SCOPE)
    if(NOT _dir_${b} STREQUAL dir)
        return()
    endif()
    list(LENGTH _files_${b} count)
    if(count GREATER_EQUAL LENZORA_UNITY_BATCH_SIZE)
        return()
    endif()
    foreach(n IN LISTS names names_AVOID)
        if(n IN_LIST _names_${b})
            return()
        endif()
    endforeach()
    set(${out} TRUE PARENT_SCOPE)
endfunction()

function(lenzora_unity_build target)
    if(NOT LENZORA_UNITY_BUILD)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(excluded "")
    foreach(rel IN LISTS LENZORA_UNITY_EXCLUDE)
        list(APPEND excluded "${PROJECT_SOURCE_DIR}/${rel}")
    endforeach()

    set(batches "")          # batch ids of this target, in creation order
    set(last_files "")       # the files that close a batch, placed after all others
    foreach(src IN LISTS sources)
        if(NOT src MATCHES "\\.cpp$")
            continue()
        endif()
        get_filename_component(path "${src}" ABSOLUTE BASE_DIR "${source_dir}")
        get_source_file_property(skip "${path}" SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(generated "${path}" GENERATED)
        if(skip OR generated OR path IN_LIST excluded OR NOT EXISTS "${path}")
            continue()
        endif()
        _lenzora_unity_names("${path}" names)
        if(names_ALONE)
            list(APPEND last_files "${path}")
            continue()
        endif()
        # The batches of a file: those of its part of the tree (Source/Gui, Source/Models,
        # Tests/Gui, ...), whose files share most of their headers.
        _lenzora_unity_part("${path}" dir)

        # First batch of the same folder with room and no colliding name.
        set(chosen "")
        foreach(b IN LISTS batches)
            _lenzora_unity_takes(${b} takes)
            if(takes)
                set(chosen ${b})
                break()
            endif()
        endforeach()
        if(chosen STREQUAL "")
            list(LENGTH batches chosen)
            list(APPEND batches ${chosen})
            set(_dir_${chosen} "${dir}")
            set(_files_${chosen} "")
            set(_names_${chosen} "")
        endif()
        list(APPEND _files_${chosen} "${path}")
        list(APPEND _names_${chosen} ${names})
    endforeach()

    # A file with a `using namespace` closes a batch: no file comes after it there.
    set(closing_files "")
    foreach(path IN LISTS last_files)
        _lenzora_unity_names("${path}" names)
        _lenzora_unity_part("${path}" dir)
        foreach(b IN LISTS batches)
            if(_closed_${b})
                continue()
            endif()
            _lenzora_unity_takes(${b} takes)
            if(takes)
                list(APPEND _files_${b} "${path}")
                set(_closed_${b} TRUE)
                list(APPEND closing_files "${path}")
                break()
            endif()
        endforeach()
    endforeach()
    # A batch includes its files in the order of the target's sources: the closing ones last.
    if(closing_files)
        set(ordered "")
        set(closing "")
        foreach(src IN LISTS sources)
            get_filename_component(path "${src}" ABSOLUTE BASE_DIR "${source_dir}")
            if(path IN_LIST closing_files)
                list(APPEND closing "${src}")
            else()
                list(APPEND ordered "${src}")
            endif()
        endforeach()
        set_property(TARGET ${target} PROPERTY SOURCES ${ordered} ${closing})
    endif()

    # A batch of one file gains nothing: that file compiles as usual.
    foreach(b IN LISTS batches)
        list(LENGTH _files_${b} count)
        if(count GREATER 1)
            set_source_files_properties(${_files_${b}} PROPERTIES UNITY_GROUP "${target}_${b}")
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
