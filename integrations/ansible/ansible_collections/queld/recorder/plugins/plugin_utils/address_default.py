# -*- coding: utf-8 -*-
# Copyright 2026 QUELDBLD team. All rights reserved.
"""The controller side of the modules: the address defaults to the inventory host's name."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

from ansible.errors import AnsibleError
from ansible.plugins.action import ActionBase


class AddressDefault(ActionBase):
    """Runs the module of the task on the controller with `address` filled in."""

    TRANSFERS_FILES = False
    _requires_connection = False

    # Options that name a file of the playbook: found as copy's src is.
    FILE_OPTIONS = ()

    def run(self, tmp=None, task_vars=None):
        task_vars = task_vars or {}
        result = super(AddressDefault, self).run(tmp, task_vars)
        args = dict(self._task.args)
        if not args.get("address"):
            args["address"] = task_vars.get("inventory_hostname")
        for option in self.FILE_OPTIONS:
            value = args.get(option)
            if isinstance(value, str) and value and "\n" not in value:
                try:
                    args[option] = self._find_needle("files", value)
                except AnsibleError:
                    pass  # the module tells what is wrong with it
        result.update(
            self._execute_module(
                module_name=self._task.action, module_args=args, task_vars=task_vars
            )
        )
        return result
