// Lists a PST file as the pst-extractor package reads it: the store's name, then every folder
// by path and every message as "path: subject".
'use strict';
const { PSTFile } = require('pst-extractor');

function walk(folder, path) {
  if (folder.hasSubfolders) {
    for (const sub of folder.getSubFolders()) {
      const subPath = path ? `${path}/${sub.displayName}` : sub.displayName;
      console.log(subPath);
      walk(sub, subPath);
    }
  }
  if (folder.contentCount > 0) {
    for (let message = folder.getNextChild(); message; message = folder.getNextChild()) {
      console.log(`${path}: ${message.subject}`);
    }
  }
}

const file = new PSTFile(process.argv[2]);
console.log(file.getMessageStore().displayName);
walk(file.getRootFolder(), '');
