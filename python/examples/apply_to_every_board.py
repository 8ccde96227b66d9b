"""Applies one setting (a settings file, else the profile's) to every Bellmor board of the
machine and prints each board's result."""
import sys

import bellmor


def apply_everywhere(setting: bellmor.Setting) -> dict[int, str]:
    """Each board's result message, by board number."""
    results = {}
    for card in bellmor.cards():
        if card.index is None:
            continue  # another kind of card
        try:
            with bellmor.Board(card.index) as board:
                results[card.index] = board.apply(setting).message
        except bellmor.BoardError as error:
            results[card.index] = f"{error.name}: {error.message}"
    return results


def main(arguments: list[str]) -> None:
    setting = bellmor.Setting.load(arguments[0]) if arguments else bellmor.Setting.from_profile()
    for number, message in apply_everywhere(setting).items():
        print(f"board {number}: {message}")


if __name__ == "__main__":
    main(sys.argv[1:])
