#!/bin/sh
# Link launcher: a shared library or module of ours binds its references to what it defines itself, except its
# writable data. Every other symbol it exports stays exported (modules are still found by their entry points),
# but its own vtables, type information, constants and functions no longer cost the dynamic linker a search of
# every loaded library by name when the library is loaded: that was most of a program's start-up. Writable
# data (statics, template members such as a registered type's number, guard variables) keeps being bound by
# the dynamic linker, so that one copy serves every library that defines it, and a program that holds a copy
# of a library's variable shares it with the library. Type information that now exists once per library still
# compares equal, by name, in the C++ runtime: casts and exceptions across libraries keep working.
#   bindlocal.sh OBJDUMP LINK-COMMAND...
# Other links (programs) run unchanged.
set -eu
objdump=$1
shift

shared=0
out=""
prev=""
for arg in "$@"; do
    case $arg in
        -shared) shared=1 ;;
    esac
    [ "$prev" = "-o" ] && out=$arg
    prev=$arg
done
if [ "$shared" = 0 ] || [ -z "$out" ]; then
    exec "$@"
fi

# The object files and archives of the link, response files read too.
inputs() {
    for arg in "$@"; do
        case $arg in
            @*) [ -f "${arg#@}" ] && inputs $(cat "${arg#@}") ;;
            *.o | *.a) [ -f "$arg" ] && printf '%s\n' "$arg" ;;
        esac
    done
}

list=$(mktemp "${TMPDIR:-/tmp}/bindlocal.XXXXXX")
trap 'rm -f "$list"' EXIT INT TERM
{
    echo "{"
    # objdump -t: address, seven flag characters (the first g, u or ! for a global, the second w for a weak
    # symbol, the seventh O for an object), the section, a tab, the size and the name.
    inputs "$@" | tr '\n' '\0' | xargs -0 -r "$objdump" -t 2>/dev/null |
        awk -F '\t' '
            NF >= 2 && length($1) >= 26 {
                flags = substr($1, 18, 7)
                section = substr($1, 26)
                sub(/ +$/, "", section)
                n = split($2, rest, " ")
                name = rest[n]
                if (substr(flags, 7, 1) != "O") next
                if (substr(flags, 1, 1) !~ /[gu!]/ && substr(flags, 2, 1) != "w") next
                if (section ~ /^\.data\.rel\.ro/) next
                if (section !~ /^\.(data|bss|tdata|tbss)(\.|$)/) next
                if (!(name in seen)) { seen[name] = 1; printf "  \"%s\";\n", name }
            }'
    # A list needs one entry; this name is defined nowhere.
    echo "  \"nivrel_no_shared_data\";"
    echo "};"
} >"$list"

# The list replaces -Bsymbolic-functions, which would keep all data bound by the dynamic linker.
first=1
for arg in "$@"; do
    if [ "$first" = 1 ]; then
        set --
        first=0
    fi
    [ "$arg" = "-Wl,-Bsymbolic-functions" ] && continue
    set -- "$@" "$arg"
done
"$@" "-Wl,--dynamic-list=$list"
