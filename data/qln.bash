# bash completion of qln, the list tool of Quillon: its commands, their
# options and the files they take.

# One word a command: its name, then what each of its arguments is, in
# order: "list" a list file, "file" any file, "command" a command of qln,
# "-" a text with nothing to offer.
_qln_commands=(
    "new list"
    "add list - - - - - - - -"
    "delete list -"
    "export list"
    "import list file"
    "search list"
    "reverse list -"
    "print list file"
    "sync list -"
    "check list"
    "help command"
)

# The options of a command besides --help, which every command takes:
# "--name" for a switch, "--name=" for one that takes a value, and
# "--name=a|b" for one that takes one of these values. Global: bash-completion
# sources this file inside a function, where a plain declare is local.
declare -gA _qln_options=(
    [add]="--keep-case --cut"
    [import]="--keep-case --cut --skip"
    [search]="--name= --type= --phone= --fax= --address= --website= --email= --notes="
    [export]="--vcard --spreadsheet"
    [print]="--columns=1|2|3|4|5|6 --paper=a4|letter"
    [sync]="--user= --password-command= --prefer=here|server --list --progress"
)

_qln_names() {
    local entry
    for entry in "${_qln_commands[@]}"; do
        printf '%s\n' "${entry%% *}"
    done
}

# What the arguments of the command are, one word each; nothing for a
# command qln does not know.
_qln_arguments() {
    local entry
    for entry in "${_qln_commands[@]}"; do
        if [[ ${entry%% *} == "$1" ]]; then
            printf '%s\n' ${entry#* }
            return 0
        fi
    done
    return 1
}

# The option of a command as _qln_options gives it ("--paper=a4|letter"),
# or nothing.
_qln_option() {
    local option
    for option in ${_qln_options[$1]}; do
        if [[ ${option%%=*} == "$2" ]]; then
            printf '%s\n' "$option"
            return 0
        fi
    done
    return 1
}

# The files and folders that begin with the current word; with a pattern
# ("*.qln"), only the files that match it without regard to case, and every
# folder.
_qln_files() {
    local IFS=$'\n' name
    compopt -o filenames 2>/dev/null
    for name in $(compgen -f -- "$cur"); do
        # shellcheck disable=SC2053
        if [[ -z $1 || -d $name || ${name,,} == $1 ]]; then
            COMPREPLY+=("$name")
        fi
    done
}

_qln() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local IFS=$' \t\n'
    COMPREPLY=()
    if ((COMP_CWORD == 1)); then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "--help --version" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "$(_qln_names)" -- "$cur")
        fi
        return 0
    fi

    local command=${COMP_WORDS[1]}
    [[ $command == --help || $command == -h ]] && command=help
    local arguments
    arguments=($(_qln_arguments "$command")) || return 0

    # Which argument the current word is: options, their values and "--"
    # do not count.
    local i word option n=0 ended= value=
    for ((i = 2; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -n $value ]]; then
            value=
        elif [[ -z $ended && $word == -- ]]; then
            ended=1
        elif [[ -z $ended && ($word == --* || $word == -h) ]]; then
            option=$(_qln_option "$command" "$word") && [[ $option == *=* ]] && value=$option
        else
            ((n++))
        fi
    done

    if [[ -n $value ]]; then
        local choices=${value#*=}
        mapfile -t COMPREPLY < <(compgen -W "${choices//|/ }" -- "$cur")
        return 0
    fi
    if [[ -z $ended && $cur == -* ]]; then
        local names=--help
        for option in ${_qln_options[$command]}; do
            names+=" ${option%%=*}"
        done
        mapfile -t COMPREPLY < <(compgen -W "$names" -- "$cur")
        return 0
    fi
    case ${arguments[n]} in
    list) _qln_files '*.qln' ;;
    file) _qln_files '' ;;
    command) mapfile -t COMPREPLY < <(compgen -W "$(_qln_names)" -- "$cur") ;;
    esac
    return 0
}

complete -F _qln qln
