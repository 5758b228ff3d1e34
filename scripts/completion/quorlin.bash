# Bash completion for quorlin-cli, quorlin-sim and quorlin. The commands,
# options and operations come from the programs' own --help, so they never
# drift from what the programs accept (quorlin-cli's --english is offered before
# and after the command, as it is taken in both places); control names come from
# `quorlin-cli controls`.

_quorlin_help_words() {
  # The long options and, for quorlin-cli, the commands or OPs that a --help lists.
  "$@" --help 2>/dev/null | grep -oE '^ +(-h,)?--[a-z][a-z-]*|^  [a-z][a-z0-9-]*=?' | sed 's/^ *\(-h,\)\?//' | sort -u
}

_quorlin_cli() {
  local cur prev command i
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  command=""
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} != -* ]] && { command=${COMP_WORDS[i]}; break; }
  done
  case $prev in
    --program-dir | --dump-dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --file | --out | --image | --payload | --image-out | --nonmain-out | --project | --bin | --txt | --bsl | --nonmain | --records)
      COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --chip | --after)
      COMPREPLY=($(compgen -W "$("$1" chips 2>/dev/null | grep -oE '"[A-Z][A-Z0-9a-z_]+"' | tr -d '"')" -- "$cur"))
      return ;;
    --set)
      compopt -o nospace 2>/dev/null
      COMPREPLY=($(compgen -S = -W "$("$1" controls 2>/dev/null | cut -d' ' -f1)" -- "$cur"))
      return ;;
  esac
  if [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "$(_quorlin_help_words "$1")" -- "$cur"))
  else
    # series has commands of its own: series create, series show.
    local sub=""
    [[ $command == series ]] && for ((i = i + 1; i < COMP_CWORD; i++)); do
      [[ ${COMP_WORDS[i]} != -* ]] && { sub=${COMP_WORDS[i]}; break; }
    done
    COMPREPLY=($(compgen -W "$(_quorlin_help_words "$1" "$command" $sub)" -- "$cur"))
    [[ $command == sum || $command == load || $command == project ]] && COMPREPLY+=($(compgen -f -- "$cur"))
  fi
}

_quorlin_options() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  case $prev in
    --program-dir | --dump-dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --project) COMPREPLY=($(compgen -f -- "$cur")); return ;;
  esac
  COMPREPLY=($(compgen -W "$(_quorlin_help_words "$1")" -- "$cur"))
}

complete -F _quorlin_cli quorlin-cli
complete -F _quorlin_options quorlin-sim quorlin
