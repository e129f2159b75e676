# The options every module that talks to a recorder shares, and the one they all share.


class ModuleDocFragment:
    DOCUMENTATION = r"""
options:
  address:
    description:
      - The recorder's address, A.B.C.D.
      - Defaults to the inventory host's name (C(inventory_hostname)).
    type: str
  port:
    description: The recorder's TCP port.
    type: int
    default: 5610
  password:
    description:
      - The recorder's password, when it has one. Passed to C(queldctl) on standard input, never
        on a command line. Keep it in a vault.
    type: str
  connect_timeout:
    description: Milliseconds to wait for the connection (C(queldctl) waits 300 ms otherwise).
    type: int
  queldctl:
    description: The C(queldctl) program; found on C(PATH) when not given.
    type: path
"""

    # Only the program's path: for scan, which names no recorder of its own.
    QUELDCTL = r"""
options:
  queldctl:
    description: The C(queldctl) program; found on C(PATH) when not given.
    type: path
"""
