#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright 2026 QUELDBLD team. All rights reserved.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: scan
short_description: Find the QUELD recorders of a network
version_added: "1.0.0"
description:
  - Sends the password enquiry, and nothing else, to every address of a network with
    C(queldctl scan) and returns the recorders that answered.
  - Runs C(queldctl) on the controller.
options:
  network:
    description: The network as A.B.C.D/N, at most a /16.
    type: str
    required: true
  port:
    description: The recorders' TCP port.
    type: int
    default: 5610
attributes:
  check_mode:
    description: The scan only asks; it runs in check mode too.
    support: full
  diff_mode:
    description: Not supported.
    support: none
author:
  - QUELDBLD team (queldbld@example.com)
extends_documentation_fragment:
  - queld.recorder.recorder.queldctl
"""

EXAMPLES = r"""
- name: Find the recorders of the plant network
  queld.recorder.scan:
    network: 192.0.2.0/24
  register: found
  run_once: true
  delegate_to: localhost
"""

RETURN = r"""
recorders:
  description: The recorders found, in address order.
  returned: always
  type: list
  elements: dict
  contains:
    address:
      description: The recorder's address.
      type: str
    password:
      description: Whether the recorder asks for a password.
      type: bool
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.queld.recorder.plugins.module_utils.queldctl import Queldctl


def main():
    module = AnsibleModule(
        argument_spec=dict(
            network=dict(type="str", required=True),
            port=dict(type="int", default=5610),
            queldctl=dict(type="path"),
        ),
        supports_check_mode=True,
    )
    p = module.params
    ctl = Queldctl(module)
    document, rc, err = ctl.run(["scan", p["network"], "--port", str(p["port"])])
    # 1: none found, which is an answer too.
    if rc not in (0, 1):
        module.fail_json(msg=err.strip() or "the scan failed", rc=rc)
    found = [
        dict(address=r["address"], password=r["outcome"] == "password-asked")
        for r in document.get("recorders", [])
    ]
    module.exit_json(changed=False, recorders=found)


if __name__ == "__main__":
    main()
